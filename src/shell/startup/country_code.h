/*
 * Gives countries a fixed numbering and declares the two conversions between a number and its
 * two-letter code. Parsing reports an unknown code as an empty optional rather than as NONE, so a
 * caller that wants NONE has to choose it. The enum, the count and the name table in the source
 * file depend on each other and have to change together.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace shell {

// The ISO 3166-1 alpha-2 countries, numbered from 0 in the order of the
// standard's English short names, then NONE. A value's name is its code.
// The numbers are stored and sent, so they never change.
enum class CountryCode : int {
  // The order follows country names, not codes, so neighbours can look misplaced: DE = 83 stands
  // between GE and GH, and CH = 215 between SE and SY. Zero is a real country, so a
  // zero-initialised CountryCode means AF, not "unknown".
  AF = 0, AX = 1, AL = 2, DZ = 3, AS = 4, AD = 5, AO = 6, AI = 7, AQ = 8, AG = 9,
  AR = 10, AM = 11, AW = 12, AU = 13, AT = 14, AZ = 15, BS = 16, BH = 17, BD = 18, BB = 19,
  BY = 20, BE = 21, BZ = 22, BJ = 23, BM = 24, BT = 25, BO = 26, BQ = 27, BA = 28, BW = 29,
  BV = 30, BR = 31, IO = 32, BN = 33, BG = 34, BF = 35, BI = 36, CV = 37, KH = 38, CM = 39,
  CA = 40, KY = 41, CF = 42, TD = 43, CL = 44, CN = 45, CX = 46, CC = 47, CO = 48, KM = 49,
  CG = 50, CD = 51, CK = 52, CR = 53, CI = 54, HR = 55, CU = 56, CW = 57, CY = 58, CZ = 59,
  DK = 60, DJ = 61, DM = 62, DO = 63, EC = 64, EG = 65, SV = 66, GQ = 67, ER = 68, EE = 69,
  SZ = 70, ET = 71, FK = 72, FO = 73, FJ = 74, FI = 75, FR = 76, GF = 77, PF = 78, TF = 79,
  GA = 80, GM = 81, GE = 82, DE = 83, GH = 84, GI = 85, GR = 86, GL = 87, GD = 88, GP = 89,
  GU = 90, GT = 91, GG = 92, GN = 93, GW = 94, GY = 95, HT = 96, HM = 97, VA = 98, HN = 99,
  HK = 100, HU = 101, IS = 102, IN = 103, ID = 104, IR = 105, IQ = 106, IE = 107, IM = 108, IL = 109,
  IT = 110, JM = 111, JP = 112, JE = 113, JO = 114, KZ = 115, KE = 116, KI = 117, KP = 118, KR = 119,
  KW = 120, KG = 121, LA = 122, LV = 123, LB = 124, LS = 125, LR = 126, LY = 127, LI = 128, LT = 129,
  LU = 130, MO = 131, MG = 132, MW = 133, MY = 134, MV = 135, ML = 136, MT = 137, MH = 138, MQ = 139,
  MR = 140, MU = 141, YT = 142, MX = 143, FM = 144, MD = 145, MC = 146, MN = 147, ME = 148, MS = 149,
  MA = 150, MZ = 151, MM = 152, NA = 153, NR = 154, NP = 155, NL = 156, NC = 157, NZ = 158, NI = 159,
  NE = 160, NG = 161, NU = 162, NF = 163, MK = 164, MP = 165, NO = 166, OM = 167, PK = 168, PW = 169,
  PS = 170, PA = 171, PG = 172, PY = 173, PE = 174, PH = 175, PN = 176, PL = 177, PT = 178, PR = 179,
  QA = 180, RE = 181, RO = 182, RU = 183, RW = 184, BL = 185, SH = 186, KN = 187, LC = 188, MF = 189,
  PM = 190, VC = 191, WS = 192, SM = 193, ST = 194, SA = 195, SN = 196, RS = 197, SC = 198, SL = 199,
  SG = 200, SX = 201, SK = 202, SI = 203, SB = 204, SO = 205, ZA = 206, GS = 207, SS = 208, ES = 209,
  LK = 210, SD = 211, SR = 212, SJ = 213, SE = 214, CH = 215, SY = 216, TW = 217, TJ = 218, TZ = 219,
  TH = 220, TL = 221, TG = 222, TK = 223, TO = 224, TT = 225, TN = 226, TR = 227, TM = 228, TC = 229,
  TV = 230, UG = 231, UA = 232, AE = 233, GB = 234, US = 235, UM = 236, UY = 237, UZ = 238, VU = 239,
  VE = 240, VN = 241, VG = 242, VI = 243, WF = 244, EH = 245, YE = 246, ZM = 247, ZW = 248,
  // One past the last country, which is 248. It has no entry in the name table, so code that
  // indexes by country must test for it first.
  NONE = 249,
};

// Counts the countries without NONE, and therefore equals NONE's number. It sizes the name table
// and bounds both conversions.
inline constexpr int kCountryCount = 249;

// "VN" -> CountryCode::VN; nothing for anything but one of the two-letter
// codes, in capitals.
std::optional<CountryCode> ParseCountryCode(std::string_view code);
// "VN"; "NONE" for NONE.
std::string_view CountryCodeName(CountryCode code);

}  // namespace shell
