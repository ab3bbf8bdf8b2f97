// MainMenu: the main window's menu bar items and what each command does.
// "&File", "&Display", "&Options", "&Help"; every shortcut is Alt plus the underlined
// letter, duplicates included (the menu bar picks the first match). The callbacks find
// their PainterUI as the user data of the menu bar's window.
#pragma once

struct Fl_Menu_Item;

Fl_Menu_Item* MainMenuItems();
