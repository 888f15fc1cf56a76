#pragma once
// Under AddressSanitizer freed memory waits in a quarantine and every allocation carries redzones,
// so the process's resident memory says little of what the code holds: bounds on it are checked in
// the plain build only.
namespace zvtest {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryMeasured = false;
#else
constexpr bool kResidentMemoryMeasured = true;
#endif
#else
constexpr bool kResidentMemoryMeasured = true;
#endif

} // namespace zvtest
