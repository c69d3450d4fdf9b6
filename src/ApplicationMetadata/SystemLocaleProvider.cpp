/*
 * Works out the device's culture and region and keeps them in one mutex-guarded state for later
 * readers. Initialize starts from the process locale, lets the platform's default locale override
 * it, and stores the result; Culture and Region then return copies. Codes from either source pass
 * through the same two lists, so an unlisted code never reaches the stored values. Initialize has
 * to run before Culture can report anything but the invariant culture.
 */
#include "ApplicationMetadata/SystemLocaleProvider.h"

#include <cctype>
#include <mutex>
#include <string_view>

#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/ProcessLocale.h"

namespace Orvane {
namespace {

// ISO 639-1 and ISO 3166-1 alpha-2, two letters each, space separated.
constexpr std::string_view kLanguages =
    "aa ab ae af ak am an ar as av ay az ba be bg bh bi bm bn bo br bs ca ce ch co cr cs cu cv "
    "cy da de dv dz ee el en eo es et eu fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr "
    "ht hu hy hz ia id ie ig ii ik io is it iu ja jv ka kg ki kj kk kl km kn ko kr ks ku kv kw "
    "ky la lb lg li ln lo lt lu lv mg mh mi mk ml mn mr ms mt my na nb nd ne ng nl nn no nr nv "
    "ny oc oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd se sg si sk sl sm sn so sq sr "
    "ss st su sv sw ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur uz ve vi vo wa wo xh yi "
    "yo za zh zu";
// InList steps through these lists by fixed position, so each piece but the last must end in a
// space. A missing one would shift every code after it.
constexpr std::string_view kRegions =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ "
    "BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM "
    "DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS "
    "GT GU GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN "
    "KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ "
    "MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM "
    "PN PR PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV "
    "SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI "
    "VN VU WF WS YE YT ZA ZM ZW";

// Codes start at 0, 3, 6 and so on, so "ab" is found at 3. Stepping by three keeps a match from
// straddling two codes. The comparison is exact in case: "DE" is no language and "de" no region.
bool InList(std::string_view list, const std::string& code) {
    if (code.size() != 2) return false;
    for (size_t i = 0; i + 2 <= list.size(); i += 3)
        if (list.substr(i, 2) == code) return true;
    return false;
}

// The mutex guards the other three fields. regionSet tells a region that was determined but is
// unknown (empty) from one not determined yet.
struct State {
    std::mutex mutex;
    CultureInfo culture;
    RegionInfo region;
    bool regionSet = false;
};
State& TheState() {
    static State state;
    return state;
}

// Both outputs are overwritten: an unlisted country gives an empty region, an unlisted language
// the invariant culture.
void ProcessLocale(CultureInfo& culture, RegionInfo& region) {
    namespace android = ff::android;
    android::LocaleCodes codes = android::ProcessLocale::Split(android::ProcessLocale::Name());
    region = {SystemLocaleProvider::IsValidRegion(codes.country) ? codes.country : ""};
    CultureInfo invariant;
    culture = invariant;
    // Resolve also writes a region; the real one is settled above, so it gets a copy.
    RegionInfo ignored = region;
    SystemLocaleProvider::Resolve(codes.language, codes.country, culture, ignored);
}

// The platform's default locale, or false when it has none.
bool PlatformLocale(std::string& language, std::string& country) {
    namespace android = ff::android;
    auto bridge = android::Java::Bridge();
    auto localeClass = bridge->FindClass(android::JavaNames::LocaleClass);
    if (!localeClass) return false;
    auto locale = android::JavaAsObject(bridge->CallStatic(localeClass, "getDefault"));
    if (!locale) return false;
    android::JavaValue languageValue = bridge->Call(locale, "getLanguage");
    android::JavaValue countryValue = bridge->Call(locale, "getCountry");
    const std::string* lang = android::JavaAs<std::string>(languageValue);
    const std::string* ctry = android::JavaAs<std::string>(countryValue);
    // The outputs are written only after this test, so a false return leaves them untouched. A
    // missing country is accepted and becomes empty, while a missing language is not.
    if (!lang || lang->empty()) return false;
    language = *lang;
    country = ctry ? *ctry : "";
    // The code lists match exact case, so both codes are normalised here. The cast matters because
    // tolower and toupper are undefined for negative char values.
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
}

}  // namespace

bool SystemLocaleProvider::IsValidLanguage(const std::string& code) {
    return InList(kLanguages, code);
}
bool SystemLocaleProvider::IsValidRegion(const std::string& code) {
    return InList(kRegions, code);
}

// The two codes are judged separately. "xx" with "DE" sets the region and leaves the culture
// alone; "de" with "ZZ" gives the culture "de" and leaves the region alone.
void SystemLocaleProvider::Resolve(const std::string& language, const std::string& country,
                                   CultureInfo& culture, RegionInfo& region) {
    if (IsValidRegion(country)) region = {country};
    if (!IsValidLanguage(language)) return;  // the culture stays as it was
    culture.language = language;
    culture.name = IsValidRegion(country) ? language + "-" + country : language;
}

void SystemLocaleProvider::Initialize() {
    CultureInfo culture;
    RegionInfo region;
    ProcessLocale(culture, region);
    std::string language, country;
    if (PlatformLocale(language, country)) {
        // The culture is cleared but the region is not. An unlisted platform language therefore
        // gives the invariant culture instead of the process's, while an unlisted country keeps
        // the process's region. With a process locale of de-DE and a platform locale of "en"
        // without country, the result is culture "en" and region "DE".
        CultureInfo invariant;
        culture = invariant;
        Resolve(language, country, culture, region);
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.culture = culture;
    state.region = region;
    state.regionSet = true;
}

CultureInfo SystemLocaleProvider::Culture() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.culture;
}

RegionInfo SystemLocaleProvider::Region() {
    State& state = TheState();
    {
        // The inner block releases the lock before the process locale is read. That result is not
        // stored, so each call before Initialize works it out again.
        std::lock_guard lock(state.mutex);
        if (state.regionSet) return state.region;
    }
    CultureInfo culture;
    RegionInfo region;
    ProcessLocale(culture, region);
    return region;
}

void SystemLocaleProvider::ResetForTests() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Clearing regionSet as well makes Region read the process locale again, as before Initialize.
    state.culture = {};
    state.region = {};
    state.regionSet = false;
}

}  // namespace Orvane
