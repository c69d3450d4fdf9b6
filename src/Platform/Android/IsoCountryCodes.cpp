/*
 * Translates between two-letter and three-letter country codes with a single packed string as the
 * table for both directions. Both public methods call the same linear search and differ only in
 * which part of an entry they compare and which part they return. A code that is not found, has
 * the wrong length or is in lower case gives an empty string, not an error.
 */
#include "Platform/Android/IsoCountryCodes.h"

#include <string_view>

namespace ff::android {
namespace {

// Every officially assigned code, as alpha-2 then alpha-3, space separated, by alpha-2.
constexpr std::string_view kCountries =
    "ADAND AEARE AFAFG AGATG AIAIA ALALB AMARM AOAGO AQATA ARARG ASASM ATAUT AUAUS AWABW "
    "AXALA AZAZE BABIH BBBRB BDBGD BEBEL BFBFA BGBGR BHBHR BIBDI BJBEN BLBLM BMBMU BNBRN "
    "BOBOL BQBES BRBRA BSBHS BTBTN BVBVT BWBWA BYBLR BZBLZ CACAN CCCCK CDCOD CFCAF CGCOG "
    "CHCHE CICIV CKCOK CLCHL CMCMR CNCHN COCOL CRCRI CUCUB CVCPV CWCUW CXCXR CYCYP CZCZE "
    "DEDEU DJDJI DKDNK DMDMA DODOM DZDZA ECECU EEEST EGEGY EHESH ERERI ESESP ETETH FIFIN "
    "FJFJI FKFLK FMFSM FOFRO FRFRA GAGAB GBGBR GDGRD GEGEO GFGUF GGGGY GHGHA GIGIB GLGRL "
    "GMGMB GNGIN GPGLP GQGNQ GRGRC GSSGS GTGTM GUGUM GWGNB GYGUY HKHKG HMHMD HNHND HRHRV "
    "HTHTI HUHUN IDIDN IEIRL ILISR IMIMN ININD IOIOT IQIRQ IRIRN ISISL ITITA JEJEY JMJAM "
    "JOJOR JPJPN KEKEN KGKGZ KHKHM KIKIR KMCOM KNKNA KPPRK KRKOR KWKWT KYCYM KZKAZ LALAO "
    "LBLBN LCLCA LILIE LKLKA LRLBR LSLSO LTLTU LULUX LVLVA LYLBY MAMAR MCMCO MDMDA MEMNE "
    "MFMAF MGMDG MHMHL MKMKD MLMLI MMMMR MNMNG MOMAC MPMNP MQMTQ MRMRT MSMSR MTMLT MUMUS "
    "MVMDV MWMWI MXMEX MYMYS MZMOZ NANAM NCNCL NENER NFNFK NGNGA NINIC NLNLD NONOR NPNPL "
    "NRNRU NUNIU NZNZL OMOMN PAPAN PEPER PFPYF PGPNG PHPHL PKPAK PLPOL PMSPM PNPCN PRPRI "
    "PSPSE PTPRT PWPLW PYPRY QAQAT REREU ROROU RSSRB RURUS RWRWA SASAU SBSLB SCSYC SDSDN "
    "SESWE SGSGP SHSHN SISVN SJSJM SKSVK SLSLE SMSMR SNSEN SOSOM SRSUR SSSSD STSTP SVSLV "
    "SXSXM SYSYR SZSWZ TCTCA TDTCD TFATF TGTGO THTHA TJTJK TKTKL TLTLS TMTKM TNTUN TOTON "
    "TRTUR TTTTO TVTUV TWTWN TZTZA UAUKR UGUGA UMUMI USUSA UYURY UZUZB VAVAT VCVCT VEVEN "
    "VGVGB VIVIR VNVNM VUVUT WFWLF WSWSM YEYEM YTMYT ZAZAF ZMZMB ZWZWE";

// Two letters, three letters and a space. The search relies on this fixed width, so each literal
// above except the last must end with a space: one missing space would shift every entry after it.
constexpr size_t kEntry = 6;  // "DEDEU "

// The other code of the entry whose code at `offset` (0 alpha-2, 2 alpha-3) is `code`.
std::string Find(const std::string& code, size_t offset, size_t length, size_t otherOffset,
                 size_t otherLength) {
    // Without this test a code of another length would just run through the whole table, as a
    // slice of `length` characters can never equal it.
    if (code.size() != length) return "";
    // The last entry has no space after it, hence the -1: three entries take 17 characters, and
    // the third, at 12, passes as 12 + 5 <= 17. Stepping by whole entries also prevents matches
    // across codes: "DA" occurs inside "ADAND" at position 1 but is not found.
    for (size_t i = 0; i + kEntry - 1 <= kCountries.size(); i += kEntry)
        if (kCountries.substr(i + offset, length) == code)
            return std::string(kCountries.substr(i + otherOffset, otherLength));
    return "";
}

}  // namespace

// "DE" is compared with characters 0 and 1 of each entry; "DEDEU" matches, and the three
// characters from 2 on give "DEU".
std::string IsoCountryCodes::Alpha3(const std::string& alpha2) {
    return Find(alpha2, 0, 2, 2, 3);
}

// The reverse: "DEU" is compared with the three characters from 2 on, and the first two give "DE".
std::string IsoCountryCodes::Alpha2(const std::string& alpha3) {
    return Find(alpha3, 2, 3, 0, 2);
}

}  // namespace ff::android
