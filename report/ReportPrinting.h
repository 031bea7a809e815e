#pragma once

#include <memory>

class QFont;
class QPagedPaintDevice;
class QTextDocument;

namespace trunc32 {

// A copy of the report's text for paper: the view's font and tab stops (the document's default
// option), laid out over the device's page rectangle with no margin of its own, long lines
// wrapped, cut into pages.
std::unique_ptr<QTextDocument> LayOutForPaper(const QTextDocument& report, const QFont& font, QPagedPaintDevice& device);

// Paints the report on device page by page, at least one page; returns the number of pages.
// Raises "Printing failed" when the device does not take the painting.
int PaintReport(const QTextDocument& report, const QFont& font, QPagedPaintDevice& device);

} // namespace trunc32
