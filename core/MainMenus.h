#pragma once
// The main window's menus and tool buttons as one table each. A line names
// the control (its member of TfmMain and its object name), its caption, where
// it sits, the command it runs by name through the form registry (the
// handler's name: "Fuel_1Click") and the role rules that switch it off or
// hide it. The window builds its three menu bars and its tool bar from these
// tables and applies the rules once, at its first show.
//
// Every item of the system has its line already; a new form registers the
// command its item names (forms/FormRegistry.h) and touches no line here
// unless the item itself changes.

#include "forms/RoleSwitches.h"

#include <QString>
#include <variant>
#include <vector>

class QAction;
class QIcon;
class QMenu;
class QMenuBar;
class QToolButton;
class QWidget;
class TfmMain;

namespace vesk::mainwindow {

// What the role and workstation do to a control: it goes off (disabled) or
// out of sight (hidden) when any of the conditions holds.
struct RoleRule {
    forms::RoleConditions offWhen = {};
    forms::RoleConditions hiddenWhen = {};
};

enum class ItemKind {
    Command,   // a menu item that runs a command
    Submenu,   // a menu holding the lines whose parent it is
    Separator, // a line between items
};

struct MenuItem {
    // The window's member: a QAction for commands and separators, a QMenu for submenus.
    std::variant<QAction* TfmMain::*, QMenu* TfmMain::*> member;
    const char* name;      // object name, the member's name
    const char* parent;    // a bar ("M_Fuel", "M_Transport", "M_Admin") or a submenu's name
    QString caption;
    const char16_t* command; // run by name when triggered; nullptr for submenus and separators
    ItemKind kind = ItemKind::Command;
    RoleRule rule = {};
    bool hidden = false;    // never shown
    bool checkable = false; // carries a check mark
};

struct ToolButton {
    QToolButton* TfmMain::*member;
    const char* name;
    bool transportBar; // on P_Transport (over the fuel buttons) rather than on Panel1
    int x;             // left edge on its bar
    QString hint;      // the button's tool tip
    QString face;      // the button's text: its accessible name, shown where no icon is drawn
    const char* icon;  // the freedesktop icon name of its picture (toolIcon)
    const char16_t* command;
    RoleRule rule = {};
};

// The three menu bars' items in their order: each parent before its items.
const std::vector<MenuItem>& menuItems();
// The tool bar's buttons, fuel bar first.
const std::vector<ToolButton>& toolButtons();

// The picture of a tool button: the desktop icon theme's icon of that name,
// else the program's own (Qt resources under :/icons/, one file per size,
// named as the icon; core/icons/README.md says where they come from).
QIcon toolIcon(const char* name);

// Switches a control by its rule for the conditions that hold.
void applyRule(QAction* action, const RoleRule& rule, forms::RoleConditions holding);
void applyRule(QWidget* control, const RoleRule& rule, forms::RoleConditions holding);

} // namespace vesk::mainwindow
