#pragma once
// Drop-down lists that screen readers know by their own name.
namespace zv {
// On Linux a drop-down list's accessible name is its current entry, so sixty time boxes and
// three sound lists all read as numbers or file names. Once installed, a list reports its
// accessible name where it has one, its entry as its value. Install before any list exists.
void installNamedComboAccessibility();
} // namespace zv
