/*
 * Holds one non-owning pointer to the registered main window; mainFrame() throws while it is null,
 * so a caller that may run earlier asks hasMainFrame() first.
 */
#include "forms/MainFrame.h"

#include "format/Errors.h"
#include "ui/LookupList.h"

namespace vesk::forms {

namespace {
MainFrame* current = nullptr;
}

QVariant MainFrame::branchKey() const { return branchSelector()->keyValue(); }

MainFrame& mainFrame()
{
    if (!current)
        throw Error(u"The main window does not exist yet"_qs);
    return *current;
}

bool hasMainFrame() { return current != nullptr; }

void setMainFrame(MainFrame* frame) { current = frame; }

} // namespace vesk::forms
