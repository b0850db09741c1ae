// What each address of the choosing page serves, answered on the run's
// thread: the page itself, a question's picture, song or other picture's
// preview (by question number and letter), a change (the console's own
// line, given by the page), a picture dropped or pasted into the page (its
// bytes, never a path), and the page's Done.
#pragma once

#include <string_view>

#include "choice.h"
#include "choice_server.h"

namespace vg {

// How long a name of a picture sent by the page is kept for its credit.
inline constexpr std::size_t longestSentName = 100;

// The answer to `request` of the page; a change runs through applyChange,
// its lines on the console too, and the page and the credits are written
// again after it.
PageAnswer answerPage(ChoiceSession& session, const PageRequest& request);

// True for the page's Done, which ends the round.
bool endsTheRound(const PageRequest& request);

// The answer to any request of the page once the round is finished.
PageAnswer finishedAnswer();

// The answer to the page's wait for the end of the round: whether it came.
PageAnswer waitAnswer(bool finished);

}  // namespace vg
