/*
 * Creates and frees the three lists of a run's state and holds the process-wide instance.
 */
#include "Global_Unit.h"

void SharedState::createLists()
{
    LineList = std::make_unique<TStringList>();
    DateList = std::make_unique<TStringList>();
    DayCountList = std::make_unique<TStringList>();
}

void SharedState::releaseLists()
{
    LineList.reset();
    DateList.reset();
    DayCountList.reset();
}

SharedState &globalState()
{
    // Constructed on the first call, with its three lists still null.
    static SharedState state;
    return state;
}
