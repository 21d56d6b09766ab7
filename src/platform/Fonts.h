#pragma once
// Font names from stored settings that may name fonts of another system.

#include <QString>

namespace Platform {

// The family itself when it is installed; otherwise an installed monospace font that
// writes Japanese (Japanese program texts and comments must not show as empty boxes),
// or the system's monospace font when there is none.
QString installedMonospaceFamily(const QString &family);

} // namespace Platform
