#include "cli/help_columns.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace cli {

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int width(char32_t c) {
    return isWide(c) ? 2 : 1;
}

// Marks a line must not start with, and marks it must not end with.
bool closes(char32_t c) {
    return QStringView(u"、。，．）」』】〕・ー：；？！,.:;)]?!").contains(QChar(c));
}
bool opens(char32_t c) {
    return QStringView(u"（「『【〔([").contains(QChar(c));
}

// May a line end after `before` and the next begin with `after`?
bool breakBetween(char32_t before, char32_t after) {
    return (isWide(before) || isWide(after)) && !closes(after) && !opens(before) &&
           before != U' ' && after != U' ';
}

// Which positions lie inside a bracketed group such as [--copies N]: a group is one part of a
// usage line, which a break inside would read as two. An unmatched bracket groups nothing.
std::vector<bool> insideBrackets(const QList<uint>& text) {
    std::vector<bool> inside(static_cast<std::size_t>(text.size()) + 1, false);
    std::vector<qsizetype> opened;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == U'[') {
            opened.push_back(i);
        } else if (text[i] == U']' && !opened.empty()) {
            for (qsizetype j = opened.back() + 1; j <= i; ++j) {
                inside[static_cast<std::size_t>(j)] = true;
            }
            opened.pop_back();
        }
    }
    return inside;
}

bool breakableAt(const QList<uint>& text, const std::vector<bool>& inside, qsizetype at) {
    return at == text.size() || (!inside[static_cast<std::size_t>(at)] &&
                                 (text[at] == U' ' || breakBetween(text[at - 1], text[at])));
}

QString fromCodePoints(const QList<uint>& text, qsizetype from, qsizetype to) {
    QString piece;
    for (qsizetype i = from; i < to; ++i) {
        const char32_t c = text[i];
        piece += QString::fromUcs4(&c, 1);
    }
    return piece;
}

// `text` as lines of at most `room` columns; a word longer than that stands alone on its line.
QStringList wrapped(const QList<uint>& text, int room) {
    const std::vector<bool> inside = insideBrackets(text);
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = -1;
        int used = 0;
        for (qsizetype j = start; j < text.size();) {
            used += width(text[j++]);
            if (used > room) {
                break;
            }
            if (breakableAt(text, inside, j)) {
                end = j;
            }
        }
        if (end == -1) {
            end = start + 1;
            while (!breakableAt(text, inside, end)) {
                ++end;
            }
        }
        lines << fromCodePoints(text, start, end);
        start = end;
        while (start < text.size() && text[start] == U' ') {
            ++start;
        }
    }
    return lines;
}

// Qt's option heading: two spaces, the names and the value's name, then spaces up to the
// column where every description starts.
const QRegularExpression& optionHeading() {
    static const QRegularExpression heading(QStringLiteral("^  (-[^ ,]+, )*-[^ ,]+( <[^>]*>)? +"));
    return heading;
}

// Qt's line breaks within a description undone: a space where it broke between words, none
// between two Japanese characters.
QString joined(const QStringList& parts) {
    QString text;
    for (const QString& part : parts) {
        if (!text.isEmpty() && !part.isEmpty() &&
            !(isWide(text.back().unicode()) && isWide(part.front().unicode()))) {
            text += u' ';
        }
        text += part;
    }
    return text;
}

} // namespace

int displayWidth(const QString& text) {
    int columns = 0;
    for (const uint c : text.toUcs4()) {
        columns += width(c);
    }
    return columns;
}

QString fitToColumns(const QString& help, int columns) {
    const QStringList lines = help.split(u'\n');
    QStringList fitted;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch heading = optionHeading().match(lines[i]);
        if (!heading.hasMatch()) {
            if (displayWidth(lines[i]) <= columns) {
                fitted << lines[i];
                continue;
            }
            qsizetype indent = 0;
            while (indent < lines[i].size() && lines[i].at(indent) == u' ') {
                ++indent;
            }
            const QString margin(indent, u' ');
            for (const QString& part :
                 wrapped(lines[i].mid(indent).toUcs4(), columns - static_cast<int>(indent))) {
                fitted << margin + part;
            }
            continue;
        }
        // The heading's line and the lines that go on with its description.
        const qsizetype indent = heading.capturedLength();
        const QString margin(indent, u' ');
        const qsizetype first = i;
        bool fits = displayWidth(lines[i]) <= columns;
        while (i + 1 < lines.size() && lines[i + 1].startsWith(margin) &&
               lines[i + 1].size() > indent && lines[i + 1].at(indent) != u' ') {
            ++i;
            fits = fits && displayWidth(lines[i]) <= columns;
        }
        if (fits) {
            fitted << lines.mid(first, i - first + 1);
            continue;
        }
        QStringList description;
        for (qsizetype k = first; k <= i; ++k) {
            description << lines[k].mid(indent);
        }
        const QStringList parts =
            wrapped(joined(description).toUcs4(), columns - static_cast<int>(indent));
        for (qsizetype k = 0; k < parts.size(); ++k) {
            fitted << (k == 0 ? heading.captured(0) : margin) + parts[k];
        }
    }
    return fitted.join(u'\n');
}

} // namespace cli
