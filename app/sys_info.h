// The System Information launcher of the About box and its registry reader.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms.h"
#include "platform/windows_api.h"

namespace app {

inline constexpr int32_t kKeyValueBufferSize = 1024;
// Made once, so that telling it allocates nothing.
inline const std::string kSysInfoUnavailable = "System Information Is Unavailable At This Time";

// What a value's bytes become as text. `size` counts the bytes the query
// returned in `data`; one trailing NUL among them is dropped, whatever the
// type. REG_SZ gives the bytes as they are; REG_DWORD appends the bytes'
// hexadecimal digits, highest byte first, to `keyVal` and formats "&h" and
// those digits in the general way (a number comes out in decimal); any other
// type leaves `keyVal` as it was.
std::string DecodeKeyValue(int32_t type, const unsigned char* data, int32_t size,
                           const std::string& keyVal);

// Reads the value `SubKeyRef` of the key `KeyName` under `KeyRoot` into
// `KeyVal`. True when the key opened and the value was read, whatever its
// type; false otherwise, with `KeyVal` empty. The key is only ever read,
// and it is closed before the reader returns.
bool GetKeyValue(platform::WindowsApi& api, int32_t KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);

// Finds the System Information program through the registry and starts it,
// or says in its one message that it is unavailable.
void StartSysInfo(platform::Runtime& runtime, platform::WindowsApi& api);

}  // namespace app
