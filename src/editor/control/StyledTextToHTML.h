#pragma once
// Styled text as an HTML fragment for the clipboard: the text with character references for
// special characters and "<br>" for every line end, wrapped in font, b, i and u tags that
// follow the changes of style from run to run. No html, head or body element.

#include "editor/model/DataRange.h"

#include <QString>
#include <vector>

namespace StyledTextToHTML {

struct StyleRun {
    QString Text;
    QString Font;  // empty: none
    double Size = 12;  // points
    Color TextColor = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};
using StyledText = std::vector<StyleRun>;

// The fragment; "" for no styled text (nullptr) or no runs.
QString ToHTML(const StyledText *text);

bool StyleRunsIdentical(const StyleRun &a, const StyleRun &b, bool ignoreStyles);
bool ColorsEqual(Color a, Color b);
QString ColorToString(Color c);
QString HTMLescape(const QString &text);
int32_t PointsToHTMLSize(int32_t points);
QString hexPad(const QString &s);

}  // namespace StyledTextToHTML
