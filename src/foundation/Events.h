#pragma once

// App-wide events. They carry no data; subscribers select by type.
struct LoginEvent {};          // a session began (or a reachable network appeared)
