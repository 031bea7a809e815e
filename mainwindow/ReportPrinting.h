#pragma once

#include <memory>

class QPrinter;
class QTextDocument;
class TReportView;

// A copy of the view's text for the printer: the view's font and tab stops, laid out over the
// printer's page rectangle with no margin of its own, long lines wrapped, cut into pages.
std::unique_ptr<QTextDocument> LayOutForPrinter(const TReportView& view, QPrinter& printer);

// Prints the view's text on printer as one job, page by page, at least one page; returns the
// number of pages. Raises "Printing failed" when the printer does not take the job.
int PrintReport(const TReportView& view, QPrinter& printer);
