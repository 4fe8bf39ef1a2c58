// The programs' own words in the user's language: gettext with the catalogues of the domain
// "rukht" (po/), found beside the program, so that a moved tree still finds them. The messages
// are English in the sources; Japanese when the locale is Japanese, English otherwise. The
// library's own status texts are not translated here: they stay the library's.
#pragma once

#include <libintl.h>

// A message in the user's language; N_ marks one that is translated where it is shown.
#define _(text) gettext(text)
#define N_(text) text

namespace rukht::cli {

// The text domain of rukht and rukht-sim.
constexpr char kTextDomain[] = "rukht";

// Takes the language and the character classes from the environment (LC_ALL, LC_MESSAGES,
// LANG, LANGUAGE; numbers stay as C writes them) and binds the domain to the catalogues: in a
// build folder its "locale" folder beside the program, in an installed tree the locale folder
// of the tree (RUKHT_LOCALE_FROM_BINDIR, relative to the program's folder). Translations come
// out in UTF-8, as every console text of the programs.
void StartTranslation();

}  // namespace rukht::cli
