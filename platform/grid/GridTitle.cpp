/*
 * Cuts "Upper|Lower" titles at the bar and merges neighbouring equal upper texts into spans of
 * positions.
 */
#include "grid/GridTitle.h"

namespace vesk {

TitleParts splitTitle(const QString& title)
{
    const qsizetype bar = title.indexOf(u'|');
    if (bar < 0)
        return {QString(), title};
    TitleParts parts{title.left(bar), title.mid(bar + 1)};
    // "|Lower" has no upper text: it is a one-level title.
    return parts;
}

std::vector<TitleSpan> upperSpans(const QStringList& titles)
{
    std::vector<TitleSpan> spans;
    for (int i = 0; i < titles.size(); ++i) {
        const TitleParts parts = splitTitle(titles[i]);
        if (!parts.twoLevel())
            continue;
        // A one-level title leaves a gap in the positions, so "A|x", "A|y", "B", "A|z" give A at
        // 0..1 and A again at 3..3.
        if (!spans.empty() && spans.back().last == i - 1 && spans.back().upper == parts.upper)
            spans.back().last = i;
        else
            spans.push_back({i, i, parts.upper});
    }
    return spans;
}

} // namespace vesk
