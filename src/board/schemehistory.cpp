#include "board/schemehistory.h"

#include "board/swatchboard.h"

void SchemeHistory::Record(const BoardSnapshot &before, const BoardSnapshot &after)
{
    if (before == after)
        return;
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

SchemeStep::SchemeStep(SwatchBoard &board, SchemeHistory &history)
    : board_(board), history_(history), before_(board.Capture())
{}

SchemeStep::~SchemeStep()
{
    history_.Record(before_, board_.Capture());
}
