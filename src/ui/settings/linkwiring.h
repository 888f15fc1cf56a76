#pragma once
// What the windows show of the server link: the strip's texts, the tray's notices, the list reload.
namespace zv {
class ServerLink;
class SettingsWindow;
class StripWindow;
class SchoolDay;

void wireServerLink(ServerLink *link, SettingsWindow *settingsWindow, StripWindow *strip, SchoolDay &day);
// The tray tooltip without the stored-copy note.
void clearStoredCopyNote(StripWindow *strip);
} // namespace zv
