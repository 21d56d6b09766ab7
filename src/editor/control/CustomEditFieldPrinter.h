#pragma once
// Prints the code editor's text a page block at a time: the lines' styled text as the text
// model lays it out for printing, wrapped to the block when asked, with grey line numbers and
// a light separator line. One DrawBlock call draws (or only measures) one page and returns the
// last line it started; the caller starts the next page after it. A line is never cut: one
// that would run past the block's bottom is left for the next page, unless it is the page's
// first line.

#include "editor/model/DataRange.h"
#include "editor/model/GapBuffer.h"
#include "editor/model/Graphics.h"
#include "editor/model/LineManager.h"

#include <memory>

class QPainter;

class CustomEditFieldPrinter {
public:
    // painter draws on the page; storage and lines are the editor's own, read at each call.
    CustomEditFieldPrinter(QPainter *painter, GapBuffer &storage, LineManager &lines, Color defaultColor,
                           bool displayInvisible);

    // range: Offset is the first line, Offset + Length the last (both printed); nullptr prints
    // every line. Returns the last line started on this block, or -1 without a page.
    int32_t DrawBlock(bool draw, int32_t left, int32_t top, int32_t width, int32_t height, const DataRange *range,
                      bool wrap, bool lineNumbers);
    void SetTextSize(int32_t size);

protected:
    Color defaultColor;
    bool displayInvisible;
    QPainter *painter;
    std::unique_ptr<QPainterGraphics> g;
    LineManager &lines;
    GapBuffer &TextStorage;
};
