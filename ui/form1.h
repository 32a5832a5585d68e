// The main window: the task list with its details panel, the menus, the
// tray icon, and the window's life from its load to the one exit sequence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms.h"
#include "platform/windows_api.h"
#include "tasks/task_commands.h"
#include "tasks/task_enumeration.h"
#include "tasks/task_table.h"

namespace ui {

// What Help > About says when its box cannot be made (the reason follows).
inline const std::string kAboutUnavailable = "The About box cannot be shown: ";

class Form1 : public platform::FormEvents {
 public:
  // The program-wide `firstResize`, `taskStyleMask` and `trayIcon` belong to
  // the start-up module and are handed down by reference. The About box and
  // the splash are given as plain forms: the main window only shows, hides
  // and unloads them.
  Form1(platform::Runtime& runtime, platform::WindowsApi& api, int16_t& firstResize,
        const int32_t& taskStyleMask, platform::NotifyIconData& trayIcon,
        platform::Form& frmAbout, platform::Form& frmSplash);
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  platform::Form& form() { return *form_; }
  tasks::TaskTable& table() { return table_; }
  // False while the shell does not hold the tray icon (the add failed).
  bool TrayIconInTray() const { return trayIconInTray_; }

  // Events of the run time.
  void Form_Load() override;
  void Form_Paint() override;
  void Form_GotFocus() override;
  void Form_Resize() override;
  void Form_Unload() override;
  void Form_TrayMouseMove(int icon, float x) override;
  void Control_Click(int control) override;
  void Control_DblClick(int control) override;
  void Control_KeyPress(int control, int& keyAscii) override;
  void Control_MouseUp(int control, int button, int shift, float x, float y) override;
  void Menu_Click(int menu) override;
  void TaskbarCreated() override;

  // The About box was unloaded (by OK or otherwise): while the icon is not
  // in the tray, nothing else could bring the hidden main window back.
  void AboutClosed();

  // The window's own procedures.
  void mnuExit_Click();
  void mnuAbout_Click();
  void lstApp_Click();
  void lstApp_MouseUp(int button, int shift, float x, float y);

 private:
  // Shows the main window restored, on top and active, from wherever it is.
  void RestoreFromTray();

  platform::Runtime& runtime_;
  platform::WindowsApi& api_;
  int16_t& firstResize_;
  platform::NotifyIconData& trayIcon_;
  platform::Form& frmAbout_;
  platform::Form& frmSplash_;
  platform::FormDecl decl_;
  std::unique_ptr<platform::Form> form_;
  tasks::TaskTable table_;
  tasks::TaskEnumeration enumeration_;
  tasks::TaskCommands commands_;
  bool trayIconInTray_ = false;
  bool exiting_ = false;
};

}  // namespace ui
