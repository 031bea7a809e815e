#include "ReportPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

#include "Exception.h"
#include "ReportView.h"

std::unique_ptr<QTextDocument> LayOutForPrinter(const TReportView& view, QPrinter& printer)
{
    std::unique_ptr<QTextDocument> document(view.document()->clone());
    document->setDefaultFont(view.font());
    QTextOption option = view.document()->defaultTextOption();   // the tab stops
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    // The view's plain-text layout takes its tab stops from the default option; the paged layout
    // of the copy takes them from each block's format.
    QTextBlockFormat tabStops;
    tabStops.setTabPositions(option.tabs());
    QTextCursor everything(document.get());
    everything.select(QTextCursor::Document);
    everything.mergeBlockFormat(tabStops);
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    document->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    return document;
}

// QTextDocument::print would add margins of its own: each page is painted here instead, the
// painter's origin being the top left corner of the printable area.
int PrintReport(const TReportView& view, QPrinter& printer)
{
    const std::unique_ptr<QTextDocument> document = LayOutForPrinter(view, printer);
    const QSizeF page = document->pageSize();
    const int pages = std::max(1, document->pageCount());

    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception("Printing failed");
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            printer.newPage();
        const QRectF shown(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -shown.top());
        document->drawContents(&painter, shown);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Exception("Printing failed");
    return pages;
}
