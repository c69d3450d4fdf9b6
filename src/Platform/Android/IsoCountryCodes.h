#pragma once
// ISO 3166-1 country codes, alpha-2 ("DE") against alpha-3 ("DEU"): the Android country
// service answers alpha-3 where the kit reports alpha-2.

#include <string>

namespace ff::android {

class IsoCountryCodes {
  public:
    // Upper case in and out; "" for a code outside the table.
    [[nodiscard]] static std::string Alpha3(const std::string& alpha2);
    [[nodiscard]] static std::string Alpha2(const std::string& alpha3);
};

}  // namespace ff::android
