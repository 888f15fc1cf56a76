#pragma once

namespace zv {
// Qt's own Russian texts, so standard dialogs read "Да", "Нет", "Отмена". Returns false when the
// translations are not installed (the buttons then read in English).
bool installQtTranslations();
} // namespace zv
