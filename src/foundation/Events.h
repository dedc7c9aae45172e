#pragma once

// App-wide events. They carry no data; subscribers select by type.
struct LoginEvent {};          // a session began (or a reachable network appeared)
struct UpdateUserInfoEvent {}; // the profile was refreshed after a sign-in
struct UpdateDelayEvent {};    // node delay figures were written
struct TipsInfoEvent {};       // the session was ended for the device limit
