#include <windows.h>

#include "console/message.hpp"

namespace kuimaru::console {

// The language the user's Windows shows its own menus and dialogs in.
Language user_language() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::Japanese
                                                                    : Language::English;
}

}  // namespace kuimaru::console
