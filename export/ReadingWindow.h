#pragma once

#include <QStringList>

#include <functional>

class ListGridModel;
class QSize;
class QWidget;

// What the export's reading windows ("Exportprotokolle", "Summen der Vorschau") share.

// Adds a row of these cells to the grid; the grid takes ";" as the border between cells, so a
// ";" inside a cell shows as ",".
void addGridRow(ListGridModel &grid, const QStringList &cells);

// Esc closes the window, F5 reads it anew.
void addWindowKeys(QWidget *window, const std::function<void()> &reload);

// Gives the window the size it asks for, or less where the screen has less room, on the screen.
void fitToScreen(QWidget *window, const QSize &wanted);
