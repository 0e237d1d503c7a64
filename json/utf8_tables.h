// The tables of the UTF-8 check in the structural index, shared by the levels that have a byte
// shuffle to look them up with.
#ifndef ISSUE_REPORT_JSON_UTF8_TABLES_H_
#define ISSUE_REPORT_JSON_UTF8_TABLES_H_

#include <array>

namespace json::utf8_tables {

// The UTF-8 check's tables (Keiser and Lemire, 2021), for each pair of a byte and the one before
// it: the faults that the high half of the byte before, its low half, and the high half of the
// byte allow. A fault is one whose bit all three entries hold.
constexpr char kTooShort = 1;       // a lead byte not followed by a continuation byte
constexpr char kTooLong = 2;        // a continuation byte after an ASCII one
constexpr char kOverlong3 = 4;      // E0 followed by 80 to 9F
constexpr char kTooLarge = 8;       // F4 followed by 90 to BF, or F5 to FF
constexpr char kSurrogate = 16;     // ED followed by A0 to BF
constexpr char kOverlong2 = 32;     // C0 or C1
constexpr char kTooLarge1000 = 64;  // F5 to FF followed by 80 to 8F
constexpr char kOverlong4 = 64;     // F0 followed by 80 to 8F (F is never followed by both)
constexpr char kTwoContinuations = static_cast<char>(0x80);  // fine as a third or fourth byte
constexpr char kAnyByte = kTooShort | kTooLong | kTwoContinuations;

constexpr std::array<char, 16> kBeforeHigh = {kTooLong,
                                              kTooLong,
                                              kTooLong,
                                              kTooLong,
                                              kTooLong,
                                              kTooLong,
                                              kTooLong,
                                              kTooLong,
                                              kTwoContinuations,
                                              kTwoContinuations,
                                              kTwoContinuations,
                                              kTwoContinuations,
                                              kTooShort | kOverlong2,
                                              kTooShort,
                                              kTooShort | kOverlong3 | kSurrogate,
                                              kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr char kAboveF4 = kAnyByte | kTooLarge | kTooLarge1000;
constexpr std::array<char, 16> kBeforeLow = {kAnyByte | kOverlong3 | kOverlong2 | kOverlong4,
                                             kAnyByte | kOverlong2,
                                             kAnyByte,
                                             kAnyByte,
                                             kAnyByte | kTooLarge,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4,
                                             kAboveF4 | kSurrogate,
                                             kAboveF4,
                                             kAboveF4};
constexpr char kContinuation = kTooLong | kOverlong2 | kTwoContinuations;
constexpr std::array<char, 16> kByteHigh = {kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4,
                                            kContinuation | kOverlong3 | kTooLarge,
                                            kContinuation | kSurrogate | kTooLarge,
                                            kContinuation | kSurrogate | kTooLarge,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort,
                                            kTooShort};

}  // namespace json::utf8_tables

#endif  // ISSUE_REPORT_JSON_UTF8_TABLES_H_
