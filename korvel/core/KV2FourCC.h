#pragma once
// Four-character codes: 32-bit integers that read as four ASCII characters,
// the first character in the high byte ('actn' = 0x61637466). Korvel uses
// them for message selectors, target codes and event-handler codes. They are
// always made with KV2Code, never with multi-character literals, whose value
// the compiler chooses.
#include <cstdint>
#include <string>

constexpr int32_t KV2Code(const char (&text)[5]) {
    const uint32_t value = (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
    return static_cast<int32_t>(value);
}

// The four characters of a code, high byte first (NUL bytes included).
inline std::string KV2CodeText(int32_t code) {
    const uint32_t value = static_cast<uint32_t>(code);
    return std::string{static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xFF),
                       static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// The codes and message categories of Korvel, in one table.
namespace KV2Codes {
// Categories.
inline constexpr const char* kCategoryProperty = "kv2o_property";
inline constexpr const char* kCategoryView = "kv2view";
inline constexpr const char* kCategoryTheme = "kv2theme";
inline constexpr const char* kCategoryStateButton = "_kv2_statebutton";
// Selectors.
inline constexpr int32_t getp = KV2Code("getp");  // get property
inline constexpr int32_t hasp = KV2Code("hasp");  // has property
inline constexpr int32_t setp = KV2Code("setp");  // set property
inline constexpr int32_t eanb = KV2Code("eanb");  // enable the view
inline constexpr int32_t disb = KV2Code("disb");  // disable the view
inline constexpr int32_t thcg = KV2Code("thcg");  // the current theme changed
inline constexpr int32_t schg = KV2Code("schg");  // a solo state button changed
// A plain number, not a code: notifications with it skip wildcard observers.
inline constexpr int32_t kSelectorNoWildcard = 2000;
// Event-handler codes.
inline constexpr int32_t actn = KV2Code("actn");
inline constexpr int32_t mact = KV2Code("mact");
inline constexpr int32_t gfcs = KV2Code("gfcs");
inline constexpr int32_t lfcs = KV2Code("lfcs");
// Params key and event-data kinds.
inline constexpr int32_t valu = KV2Code("valu");
inline constexpr int32_t specifier = KV2Code("spec");
// Target codes.
inline constexpr int32_t self = KV2Code("self");
inline constexpr int32_t parn = KV2Code("parn");
inline constexpr int32_t top = KV2Code("top ");
inline constexpr int32_t app = KV2Code("app ");
inline constexpr int32_t fapp = KV2Code("fapp");
inline constexpr int32_t frst = KV2Code("frst");
inline constexpr int32_t fslf = KV2Code("fslf");
inline constexpr int32_t fprt = KV2Code("fprt");
inline constexpr int32_t ftop = KV2Code("ftop");
inline constexpr int32_t inap = KV2Code("inap");
inline constexpr int32_t insf = KV2Code("insf");
inline constexpr int32_t inpt = KV2Code("inpt");
inline constexpr int32_t intp = KV2Code("intp");
inline constexpr int32_t papp = KV2Code("papp");
inline constexpr int32_t pslf = KV2Code("pslf");
inline constexpr int32_t pprt = KV2Code("pprt");
inline constexpr int32_t ptop = KV2Code("ptop");
// Corner codes of KV2Rect::resize.
inline constexpr int32_t tlft = KV2Code("tlft");
inline constexpr int32_t trgt = KV2Code("trgt");
inline constexpr int32_t blft = KV2Code("blft");
inline constexpr int32_t brgt = KV2Code("brgt");
// Theme information selectors of part "text".
inline constexpr int32_t rgfn = KV2Code("rgfn");
inline constexpr int32_t rgfz = KV2Code("rgfz");
inline constexpr int32_t smfn = KV2Code("smfn");
inline constexpr int32_t smfz = KV2Code("smfz");
}  // namespace KV2Codes
