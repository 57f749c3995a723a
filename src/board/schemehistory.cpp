/*
 * Keeps undo steps as before-and-after board snapshots, with done_ counting how many are applied.
 * SchemeStep captures the board when it is made and records one step when it is destroyed.
 */
#include "board/schemehistory.h"

#include "main/app.h"

void SchemeHistory::Record(const BoardSnapshot &before, const BoardSnapshot &after)
{
    if (before == after)
        return;
    // Cutting the list to done_ drops every undone step, so redo ends at the new step.
    steps_.resize(done_);
    if (steps_.size() == Limit)
        steps_.removeFirst();
    steps_.append({before, after});
    done_ = steps_.size();
}

std::optional<BoardSnapshot> SchemeHistory::Undo()
{
    if (done_ == 0)
        return std::nullopt;
    --done_;
    return steps_[done_].before;
}

std::optional<BoardSnapshot> SchemeHistory::Redo()
{
    if (done_ == steps_.size())
        return std::nullopt;
    ++done_;
    return steps_[done_ - 1].after;
}

SchemeStep::SchemeStep(TForm1 &form) : form_(form), before_(CaptureBoard(form))
{}

SchemeStep::~SchemeStep()
{
    form_.History.Record(before_, CaptureBoard(form_));
    form_.SchemeChanged();
}
