#pragma once

#include "board/boardsnapshot.h"

#include <QList>
#include <optional>

class SwatchBoard;

// The steps that can be taken back and done again. Each step keeps the board before
// and after it, so that undoing and redoing land exactly where the user was, whatever
// a key press did to the marker's look in between.
class SchemeHistory {
public:
    static constexpr qsizetype Limit = 1000;

    // A step that changed nothing is not kept. A new step drops what was undone.
    void Record(const BoardSnapshot &before, const BoardSnapshot &after);
    std::optional<BoardSnapshot> Undo();
    std::optional<BoardSnapshot> Redo();

    qsizetype UndoCount() const { return done_; }
    qsizetype RedoCount() const { return steps_.size() - done_; }

private:
    struct Step {
        BoardSnapshot before;
        BoardSnapshot after;
    };
    QList<Step> steps_;
    qsizetype done_ = 0;
};

// Records whatever the enclosing block does to the board as one step, also when the
// block ends in an error, since the board then stays as far as it got.
class SchemeStep {
public:
    SchemeStep(SwatchBoard &board, SchemeHistory &history);
    ~SchemeStep();
    SchemeStep(const SchemeStep &) = delete;
    SchemeStep &operator=(const SchemeStep &) = delete;

private:
    SwatchBoard &board_;
    SchemeHistory &history_;
    BoardSnapshot before_;
};
