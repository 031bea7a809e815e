#include "report/ReportPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

#include "fpcontrol/Exception.h"

namespace trunc32 {

std::unique_ptr<QTextDocument> LayOutForPaper(const QTextDocument& report, const QFont& font, QPagedPaintDevice& device)
{
    std::unique_ptr<QTextDocument> document(report.clone());
    document->setDefaultFont(font);
    QTextOption option = report.defaultTextOption();   // the tab stops
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    // The view's plain-text layout takes its tab stops from the default option; the paged layout
    // of the copy takes them from each block's format.
    QTextBlockFormat tabStops;
    tabStops.setTabPositions(option.tabs());
    QTextCursor everything(document.get());
    everything.select(QTextCursor::Document);
    everything.mergeBlockFormat(tabStops);
    document->documentLayout()->setPaintDevice(&device);
    document->setDocumentMargin(0);
    document->setPageSize(device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    return document;
}

// QTextDocument::print would add margins of its own: each page is painted here instead, the
// painter's origin being the top left corner of the printable area.
int PaintReport(const QTextDocument& report, const QFont& font, QPagedPaintDevice& device)
{
    const std::unique_ptr<QTextDocument> document = LayOutForPaper(report, font, device);
    const QSizeF page = document->pageSize();
    const int pages = std::max(1, document->pageCount());

    QPainter painter;
    if (!painter.begin(&device))
        throw Exception("Printing failed");
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            device.newPage();
        const QRectF shown(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -shown.top());
        document->drawContents(&painter, shown);
        painter.restore();
    }
    if (!painter.end())
        throw Exception("Printing failed");
    return pages;
}

} // namespace trunc32
