#pragma once
// Two-level titles. A title "Upper|Lower" has an upper cell shared with the
// neighbouring columns whose upper text is the same, and its own lower cell;
// a title without a bar is one cell over the whole title height.

#include <QString>
#include <QStringList>
#include <vector>

namespace vesk {

struct TitleParts {
    QString upper; // empty for a one-level title
    QString lower;
    bool twoLevel() const { return !upper.isEmpty(); }
};

// Splits at the first bar; the lower part keeps any further bars as text.
TitleParts splitTitle(const QString& title);

// A shared upper cell: the positions first..last (inclusive) of the titles
// given, which stand side by side, carry the same upper text.
struct TitleSpan {
    int first = 0;
    int last = 0;
    QString upper;
    friend bool operator==(const TitleSpan&, const TitleSpan&) = default;
};

// The upper cells over titles in the order they are shown (hidden columns
// left out): runs of neighbours with equal upper text, compared exactly.
// One-level titles break a run, so equal upper texts that are not
// neighbours make two cells.
std::vector<TitleSpan> upperSpans(const QStringList& titlesInShownOrder);

} // namespace vesk
