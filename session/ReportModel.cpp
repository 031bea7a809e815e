#include "session/ReportModel.h"

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "fpcontrol/Exception.h"

namespace trunc32 {

namespace {

struct LineNoteData : QTextBlockUserData {
    explicit LineNoteData(QString text) : note(std::move(text)) {}
    QString note;
};

// The rows of the longest increasing run in values, marked true.
std::vector<bool> LongestIncreasing(const std::vector<int>& values)
{
    const int n = static_cast<int>(values.size());
    std::vector<int> tails;   // tails[k]: the row that ends the best run of length k + 1 so far
    std::vector<int> before(static_cast<std::size_t>(n), -1);
    for (int row = 0; row < n; ++row) {
        const auto place = std::lower_bound(
            tails.begin(), tails.end(), values[row], [&values](int tail, int value) { return values[tail] < value; });
        if (place != tails.begin())
            before[row] = *(place - 1);
        if (place == tails.end())
            tails.push_back(row);
        else
            *place = row;
    }
    std::vector<bool> in(static_cast<std::size_t>(n), false);
    for (int row = tails.empty() ? -1 : tails.back(); row >= 0; row = before[row])
        in[row] = true;
    return in;
}

} // namespace

// Any change of the text, by the model, the user or an undo, makes the lines read again; the
// model's own appends and reorderings then bring them up to date.
ReportModel::ReportModel() : document_(std::make_unique<QTextDocument>())
{
    QObject::connect(document_.get(), &QTextDocument::contentsChanged, [this] { linesKnown_ = false; });
}

ReportModel::~ReportModel() = default;

// An empty document still holds one empty block: it counts as no line.
int ReportModel::Count() const
{
    if (document_->blockCount() == 1 && document_->firstBlock().length() <= 1)
        return 0;
    return document_->blockCount();
}

QString ReportModel::Line(int index) const
{
    return document_->findBlockByNumber(index).text();
}

// The raw text holds each block's characters as they are, a paragraph separator between blocks;
// no line holds one, since the document makes one into a line break.
QStringList ReportModel::Lines() const
{
    if (!linesKnown_) {
        lines_ = Count() == 0 ? QStringList() : document_->toRawText().split(QChar::ParagraphSeparator);
        linesKnown_ = true;
    }
    return lines_;
}

void ReportModel::Append(const QString& line)
{
    const bool empty = Count() == 0;
    // characterCount() holds the final paragraph separator; a new line adds one more separator.
    const qsizetype needed = document_->characterCount() + (empty ? 0 : 1) + line.size();
    if (needed > capacity_)
        throw Exception("RichEdit line insertion error");
    const bool known = linesKnown_;
    QTextCursor cursor(document_.get());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!empty)
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.endEditBlock();
    // An empty line on an empty report still leaves no line.
    if (known && lines_.size() + 1 == Count()) {
        lines_.append(line);
        linesKnown_ = true;
    }
}

void ReportModel::Exchange(int i, int j)
{
    const int count = Count();
    for (int index : {i, j})
        if (index < 0 || index >= count)
            throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (i == j)
        return;
    const QString first = Line(i);
    const QString second = Line(j);
    const QString firstNote = LineNote(i);
    const QString secondNote = LineNote(j);
    QTextCursor edit(document_.get());
    edit.beginEditBlock();
    auto replace = [this](int index, const QString& text) {
        QTextCursor cursor(document_->findBlockByNumber(index));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    };
    replace(i, second);
    replace(j, first);
    edit.endEditBlock();
    SetLineNote(i, secondNote);
    SetLineNote(j, firstNote);
}

void ReportModel::ExchangeAdjacent(const std::vector<int>& upper)
{
    const bool known = linesKnown_;
    const int count = Count();
    for (int i : upper)
        if (i < 0 || i + 1 >= count)
            throw Exception("List index out of bounds (" + std::to_string(i < 0 ? i : i + 1) + ")");
    // from[row]: the line, by its row now, that the exchanges bring to row.
    std::vector<int> from(static_cast<std::size_t>(count));
    std::iota(from.begin(), from.end(), 0);
    for (int i : upper)
        std::swap(from[i], from[i + 1]);
    const std::vector<bool> stays = LongestIncreasing(from);
    std::vector<int> to(from.size());
    for (int row = 0; row < count; ++row)
        to[from[row]] = row;

    struct Moved {
        int row;
        QString text;
    };
    std::vector<Moved> moved;
    std::vector<int> leaving;
    for (int row = 0; row < count; ++row)
        if (!stays[row]) {
            moved.push_back({row, Line(from[row])});
            leaving.push_back(from[row]);
        }
    if (moved.empty())
        return;
    // Taking a block out or putting one in may leave a neighbour's note on the other block of the
    // two it joins or splits, so the notes of the moved lines and of the nearest staying lines on
    // either side of each gap, before and after, are put back by where each line ends up.
    std::vector<bool> noted(from.size(), false);
    const auto markBesideGaps = [&](auto lineAt) {
        int lastStaying = -1;
        bool gapAbove = false;
        for (int k = 0; k < count; ++k) {
            const int line = lineAt(k);
            if (!stays[to[line]]) {
                noted[line] = true;
                if (lastStaying >= 0)
                    noted[lastStaying] = true;
                gapAbove = true;
            } else {
                if (gapAbove)
                    noted[line] = true;
                gapAbove = false;
                lastStaying = line;
            }
        }
    };
    markBesideGaps([](int k) { return k; });
    markBesideGaps([&from](int k) { return from[k]; });
    std::vector<std::pair<int, QString>> notes;
    for (int line = 0; line < count; ++line)
        if (noted[line])
            notes.emplace_back(to[line], LineNote(line));

    // One undo step, but each line taken out or put in is a change of its own for the view: one
    // change from the first moved line to the last would have it lay out every line in between.
    QTextCursor edit(document_.get());
    bool first = true;
    const auto step = [&](auto change) {
        if (first)
            edit.beginEditBlock();
        else
            edit.joinPreviousEditBlock();
        first = false;
        change();
        edit.endEditBlock();
    };
    // Out from the bottom up, so the lines above keep their numbers; in from the top down, so
    // each goes in among lines that already stand where they end up.
    std::sort(leaving.begin(), leaving.end(), std::greater<>());
    for (int line : leaving)
        step([&] { RemoveLine(line); });
    for (const Moved& m : moved)
        step([&] { InsertLine(m.row, m.text); });
    for (const auto& [row, note] : notes)
        SetLineNote(row, note);
    if (known) {
        QStringList lines;
        lines.reserve(count);
        for (int line : from)
            lines.append(lines_.at(line));
        lines_ = lines;
        linesKnown_ = true;
    }
}

// Takes out the line's text and one line break beside it: the one above where there is one, so
// the block above stays as it was.
void ReportModel::RemoveLine(int index)
{
    const QTextBlock block = document_->findBlockByNumber(index);
    QTextCursor cursor(document_.get());
    if (index > 0) {
        cursor.setPosition(block.position() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(0);
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

// Puts the line in as line index, the lines from there on moving down by one.
void ReportModel::InsertLine(int index, const QString& line)
{
    QTextCursor cursor(document_.get());
    if (index > 0) {
        const QTextBlock above = document_->findBlockByNumber(index - 1);
        cursor.setPosition(above.position() + above.length() - 1);
        cursor.insertBlock();
        cursor.insertText(line);
    } else {
        cursor.insertText(line);
        cursor.insertBlock();
    }
}

// As a plain-text view clears its document: the text and the undo history go, the default
// option stays.
void ReportModel::Clear()
{
    const bool undo = document_->isUndoRedoEnabled();
    document_->setUndoRedoEnabled(false);
    document_->setPlainText(QString());
    document_->setUndoRedoEnabled(undo);
}

void ReportModel::SetLineNote(int index, const QString& note)
{
    QTextBlock block = document_->findBlockByNumber(index);
    if (block.isValid())
        block.setUserData(note.isEmpty() ? nullptr : new LineNoteData(note));
}

QString ReportModel::LineNote(int index) const
{
    const auto* data = static_cast<const LineNoteData*>(document_->findBlockByNumber(index).userData());
    return data ? data->note : QString();
}

} // namespace trunc32
