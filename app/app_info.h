/* The application's title, version, maker and notice, held here alone: the
   version block of the resources, the run time's application object and so
   the splash and About labels all come from these. Plain macros so the
   resource compiler can read this file too. */
#ifndef VANTORIX_APP_INFO_H
#define VANTORIX_APP_INFO_H

#define VANTORIX_TITLE "Vantorix"
#define VANTORIX_VERSION_MAJOR 2
#define VANTORIX_VERSION_MINOR 2
#define VANTORIX_VERSION_REVISION 6
#define VANTORIX_VERSION_TEXT "2.2.6"
#define VANTORIX_COMPANY "Tallowmere Software Guild"
#define VANTORIX_NOTICE "All rights reserved."

#endif
