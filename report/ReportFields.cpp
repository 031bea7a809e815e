#include "report/ReportFields.h"

namespace trunc32 {

int NthCharPos(const QString& line, QChar ch, int n)
{
    const int length = static_cast<int>(line.size());
    int count = 0;
    for (int position = 1; position <= length; ++position) {
        if (line[position - 1] != ch)
            continue;
        ++count;
        if (position == length)
            return -1;
        if (count == n)
            return position;
    }
    return -1;
}

QString SecondField(const QString& line)
{
    const int first = NthCharPos(line, u'\t', 1);
    const int second = NthCharPos(line, u'\t', 2);
    // Positions are 1-based: the field starts just after the first tab. QString::mid would take a
    // negative length as "to the end", so a negative one is caught here.
    const int length = second - first - 1;
    if (length <= 0)
        return QString();
    return line.mid(first, length);
}

QString LastField(const QString& line)
{
    return line.mid(line.lastIndexOf(u'\t') + 1);
}

} // namespace trunc32
