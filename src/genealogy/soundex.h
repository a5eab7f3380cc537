// Phonetic name codes: the Soundex code, refined by the name-cleaning
// options of the genealogy application, or the Daitch–Mokotoff code.
#pragma once

#include <string>
#include <string_view>

namespace orv::genealogy {

class DmSoundex;

// The standard (American) Soundex code: the first letter, then the digits
// of the following consonants (B F P V 1; C G J K Q S X Z 2; D T 3; L 4;
// M N 5; R 6), equal neighbouring digits once, cut or padded with "0" to
// four characters. Vowels (A E I O U Y) separate equal digits; H, W and
// every character that is not an ASCII letter are passed over without
// separating them. The empty text when the word holds no letter.
std::string Soundex(std::string_view word);

// The settings `nsoundex` reads, as the application object keeps them
// (rnsoundextype, rnsoundexoption, rlsoundexoption1 .. rlsoundexoption64).
struct SoundexSettings {
  int method = 1;       // 1 Soundex family; any other value Daitch–Mokotoff
  int option = 0;       // 0 plain; 1 H/W as vowels; 2 H/W ignored; other: custom flags
  bool flag1 = false;   // custom: H and W after the first letter count as vowels
  bool flag2 = false;   // custom: H and W after the first letter are ignored
  bool flag4 = false;   // custom: drop a leading word of one or two letters
  bool flag8 = false;   // custom: drop a prefix written before a capital (deVries)
  bool flag16 = false;  // custom: collapse equal neighbouring digits of the code
  bool flag32 = false;  // custom: drop the prefixes Mc and Mac
  bool flag64 = false;  // custom: code the second letter even when it sounds like the first
};

// The code of `word` under `settings`: four characters for the Soundex
// family, the Daitch–Mokotoff code of `dm` otherwise (the empty text when
// no coder is given).
std::string nsoundex(std::string_view word, const SoundexSettings& settings, DmSoundex* dm);

// The call with the word alone: the settings come from the application
// object, `app_settings`; without one (nullptr) the result is the empty text.
std::string nsoundex(std::string_view word, const SoundexSettings* app_settings, DmSoundex* dm);

// The name cleaning of the custom option (flags 4, 8, 32, 1, 2, 64) without
// the coding: the text the Soundex code is then taken of.
std::string CleanNameForSoundex(std::string_view word, const SoundexSettings& settings);

}  // namespace orv::genealogy
