#pragma once

#include <array>
#include <string>
#include <vector>

/// Tells the desktop that the launch with X11 startup notification id `startupId` has ended
/// (its busy cursor or task bar entry goes), as a program does when its window comes up. A
/// second start hands its id over to the running copy, whose window is what that launch
/// brought up. Nothing is done where the display is not X11 or the id is empty.
void EndLaunchFeedback(const std::string& startupId);

/// The startup notification message "remove: ID=<id>" as it travels to the root window: 20
/// bytes at a time, the id quoted as the protocol asks, ended by a NUL byte.
std::vector<std::array<char, 20>> LaunchEndMessage(const std::string& startupId);
