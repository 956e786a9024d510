#pragma once

// Screen readers (AT-SPI on Linux, UI Automation on Windows) learn what a window or control is
// from Qt's accessibility interfaces. Qt announces a window built on a plain QWidget as a
// panel and a label with a link as text; installed once after QApplication, these roles make
// the one a window and a LinkLabel a link that can be pressed.
void installAccessibleRoles();
