/*
 * Builds an HTML fragment from a list of style runs. ToHTML walks the runs and opens a font tag
 * when a run's font, size or colour differs from the plain default, and it opens or closes b, i
 * and u tags as those flags change. Each run's text goes through HTMLescape, which maps characters
 * through a table built once from kPairs and turns line ends into br tags. The colour and size
 * helpers turn a packed colour into six hex digits and a point size into an HTML size from 1 to 7.
 */
#include "editor/control/StyledTextToHTML.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace StyledTextToHTML {

namespace {

// Character and replacement, in table order; a later pair for the same character wins
// (the single quotation marks become plain apostrophes).
const char16_t *const kPairs[][2] = {
    {u"&", u"&amp;"},     {u"\u221A", u"&#8730;"}, {u"\u2018", u"&#145;"}, {u"\u2019", u"&#146;"},
    {u"\u201C", u"&#147;"}, {u"\u201D", u"&#148;"}, {u"<", u"&lt;"},       {u">", u"&gt;"},
    {u"\u00C4", u"&Auml;"}, {u"\u00C5", u"&Aring;"}, {u"\u00C1", u"&#193;"}, {u"\u00C7", u"&Ccedil;"},
    {u"\u00C9", u"&Eacute;"}, {u"\u00D1", u"&Ntilde;"}, {u"\u00D6", u"&Ouml;"}, {u"\u00DC", u"&Uuml;"},
    {u"\u00E1", u"&aacute;"}, {u"\u00E0", u"&agrave;"}, {u"\u00E2", u"&acirc;"}, {u"\u00E4", u"&auml;"},
    {u"\u00E3", u"&atilde;"}, {u"\u00E5", u"&aring;"}, {u"\u00E7", u"&ccedil;"}, {u"\u00E9", u"&eacute;"},
    {u"\u00E8", u"&egrave;"}, {u"\u00EA", u"&ecirc;"}, {u"\u00EB", u"&euml;"}, {u"\u00ED", u"&iacute;"},
    {u"\u00EC", u"&igrave;"}, {u"\u00EE", u"&icirc;"}, {u"\u00EF", u"&iuml;"}, {u"\u00F1", u"&ntilde;"},
    {u"\u00F3", u"&oacute;"}, {u"\u00F2", u"&ograve;"}, {u"\u00F4", u"&ocirc;"}, {u"\u00F6", u"&ouml;"},
    {u"\u00F5", u"&otilde;"}, {u"\u00FA", u"&uacute;"}, {u"\u00F9", u"&ugrave;"}, {u"\u00FB", u"&ucirc;"},
    {u"\u00FC", u"&uuml;"}, {u"\u2020", u"&#134;"}, {u"\u00B0", u"&deg;"},   {u"\u00A2", u"&cent;"},
    {u"\u00A3", u"&pound;"}, {u"\u00A7", u"&sect;"}, {u"\u2022", u"&#149;"}, {u"\u00B6", u"&para;"},
    {u"\u00DF", u"&szlig;"}, {u"\u00AE", u"&reg;"},  {u"\u00A9", u"&copy;"}, {u"\u2122", u"&#153;"},
    {u"\u00B4", u"&acute;"}, {u"\u00A8", u"&uml;"},  {u"\u2260", u"<>"},      {u"\u00C6", u"&AElig;"},
    {u"\u00D8", u"&Oslash;"}, {u"\u00B1", u"&plusmn;"}, {u"\u2264", u"&lt;="}, {u"\u2265", u"&gt;="},
    {u"\u00A5", u"&yen;"},   {u"\u00B5", u"&micro;"}, {u"\u00AA", u"&ordf;"},  {u"\u00BA", u"&ordm;"},
    {u"\u00E6", u"&aelig;"}, {u"\u00F8", u"&oslash;"}, {u"\u00BF", u"&iquest;"}, {u"\u00A1", u"&iexcl;"},
    {u"\u00AC", u"&not;"},   {u"\u00AB", u"&laquo;"}, {u"\u00BB", u"&raquo;"}, {u"\u2026", u"..."},
    {u"\u00A0", u"&nbsp;"},  {u"\u00C0", u"&Agrave;"}, {u"\u00C3", u"&Atilde;"}, {u"\u00D5", u"&Otilde;"},
    {u"\u0152", u"&#140;"},  {u"\u0153", u"&#156;"},  {u"\u2013", u"&#150;"},  {u"\u2014", u"&#151;"},
    {u"\u2018", u"'"},       {u"\u2019", u"'"},       {u"\u00F7", u"&divide;"}, {u"\u00FF", u"&yuml;"},
    {u"\u0178", u"&#159;"},  {u"\u20AC", u"&euro;"},  {u"\uFB01", u"fi"},      {u"\uFB02", u"fl"},
    {u"\u00B7", u"&middot;"}, {u"\u00C2", u"&Acirc;"}, {u"\u00CB", u"&Euml;"},  {u"\u00C8", u"&#200;"},
    {u"\u00CA", u"&#202;"},  {u"\u00CD", u"&Iacute;"}, {u"\u00CE", u"&Icirc;"}, {u"\u00CF", u"&Iuml;"},
    {u"\u00CC", u"&Igrave;"}, {u"\u00D3", u"&Oacute;"}, {u"\u00D4", u"&Ocirc;"}, {u"\u00D2", u"&Ograve;"},
    {u"\u00DA", u"&Uacute;"}, {u"\u00DB", u"&Ucirc;"}, {u"\u00D9", u"&Ugrave;"}, {u"\u0192", u"&#131;"},
    {u"\u2021", u"&#135;"},  {u"\u2030", u"&#137;"},  {u"\u00AF", u"&macr;"},
};

// Built on the first call and kept. QHash::insert replaces an earlier value, which is what gives
// later pairs their precedence.
const QHash<QChar, QString> &escapeTable()
{
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        for (const auto &pair : kPairs)
            t.insert(QString::fromUtf16(pair[0]).at(0), QString::fromUtf16(pair[1]));
        return t;
    }();
    return table;
}

bool needsFontTag(const StyleRun &run)
{
    // Sizes 12 and 13 both count as the default and a colour of 0 counts as none, so such a run
    // needs no font tag.
    return !run.Font.isEmpty() || (run.Size != 12 && run.Size != 13) || run.TextColor != 0;
}

// A font name in a quoted attribute: its quote, ampersand and angle bracket are escaped so
// that an unusual name cannot break the markup.
QString attributeText(const QString &value)
{
    QString out = value;
    // The ampersand goes first so that the ampersands of the references added next are not escaped
    // again.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return out;
}

QString fontTag(const StyleRun &run)
{
    QString tag = QStringLiteral("<font");
    if (!run.Font.isEmpty())
        tag += QStringLiteral(" face='") + attributeText(run.Font) + QLatin1Char('\'');
    if (run.Size != 12 && run.Size != 13)
        tag += QStringLiteral(" size='") + QString::number(PointsToHTMLSize(int32_t(std::floor(run.Size)))) +
               QLatin1Char('\'');
    if (run.TextColor != 0)
        tag += QStringLiteral(" color='#") + ColorToString(run.TextColor) + QLatin1Char('\'');
    return tag + QLatin1Char('>');
}

void closeStyles(QString &out, const StyleRun &previous)
{
    // Closes the tags in the reverse of the order ToHTML opens them (b, i, u), so they nest.
    if (previous.Underline)
        out += QStringLiteral("</u>");
    if (previous.Italic)
        out += QStringLiteral("</i>");
    if (previous.Bold)
        out += QStringLiteral("</b>");
}

}  // namespace

bool ColorsEqual(Color a, Color b)
{
    // Only the low 24 bits, the three colour bytes, are compared.
    return (a & 0xFFFFFFu) == (b & 0xFFFFFFu);
}

QString hexPad(const QString &s)
{
    return s.size() == 2 ? s : QStringLiteral("0") + s;
}

QString ColorToString(Color c)
{
    // Each channel becomes upper-case hex padded to two digits; for example, 0xFF0805 gives FF, 08
    // and 05, so the result is FF0805.
    auto channel = [](Color v) { return hexPad(QString::number(v & 0xFF, 16).toUpper()); };
    return channel(c >> 16) + channel(c >> 8) + channel(c);
}

int32_t PointsToHTMLSize(int32_t points)
{
    // For example, 14 points gives 2, 24 gives 5, and anything over 38 gives 7.
    if (points <= 12)
        return 1;
    if (points <= 15)
        return 2;
    if (points <= 17)
        return 3;
    if (points <= 21)
        return 4;
    if (points <= 26)
        return 5;
    if (points <= 38)
        return 6;
    return 7;
}

bool StyleRunsIdentical(const StyleRun &a, const StyleRun &b, bool ignoreStyles)
{
    // Font, size and colour must always match; with ignoreStyles set, bold, italic and underline
    // are not compared.
    if (a.Font != b.Font || a.Size != b.Size || !ColorsEqual(a.TextColor, b.TextColor))
        return false;
    return ignoreStyles || (a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline);
}

QString HTMLescape(const QString &text)
{
    const auto &table = escapeTable();
    QString out;
    // Most characters map to themselves, so the input length is a fair first guess.
    out.reserve(text.size());
    for (QChar c : text) {
        auto it = table.constFind(c);
        if (it != table.constEnd())
            out += *it;
        else
            out += c;
    }
    // CR LF is tried first so that a Windows line end becomes one br, not two; a, CR LF, b, CR, c
    // gives a<br>b<br>c.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    out.replace(lineEnd, QStringLiteral("<br>"));
    return out;
}

QString ToHTML(const StyledText *text)
{
    if (!text)
        return QString();
    QString out;
    // A default run has no font, size 12, colour 0 and no styles, so the first run is compared
    // against plain text.
    StyleRun previous;  // plain
    bool fontOpen = false;
    for (const StyleRun &run : *text) {
        // With a font tag open, any change of font, size or colour starts a new section. With none
        // open, only a run that needs a font tag starts one, and every other change is handled by
        // toggling b, i and u in the else branch.
        const bool newSection = fontOpen ? !StyleRunsIdentical(run, previous, true) : needsFontTag(run);
        if (newSection) {
            // All styles are closed before the font tag so that they stay nested inside it; they
            // are then reopened for the new run.
            closeStyles(out, previous);
            if (fontOpen)
                out += QStringLiteral("</font>");
            fontOpen = needsFontTag(run);
            if (fontOpen)
                out += fontTag(run);
            if (run.Bold)
                out += QStringLiteral("<b>");
            if (run.Italic)
                out += QStringLiteral("<i>");
            if (run.Underline)
                out += QStringLiteral("<u>");
        } else {
            // For example, a bold run a followed by a bold italic run b, both at plain size 12,
            // take this branch and give <b>a<i>b; the close after the loop then adds </i></b>.
            if (previous.Underline && !run.Underline)
                out += QStringLiteral("</u>");
            if (previous.Italic && !run.Italic)
                out += QStringLiteral("</i>");
            if (previous.Bold && !run.Bold)
                out += QStringLiteral("</b>");
            if (run.Bold && !previous.Bold)
                out += QStringLiteral("<b>");
            if (run.Italic && !previous.Italic)
                out += QStringLiteral("<i>");
            if (run.Underline && !previous.Underline)
                out += QStringLiteral("<u>");
        }
        out += HTMLescape(run.Text);
        previous = run;
    }
    // Closes whatever the last run left open; with no runs nothing was opened, so the result is
    // empty.
    closeStyles(out, previous);
    if (fontOpen)
        out += QStringLiteral("</font>");
    return out;
}

}  // namespace StyledTextToHTML
