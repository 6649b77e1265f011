// The Net subsystem's registration with the file panel: the Net keys and
// the Net menu go to NetDispatch.  Called once from main.cpp before the
// panel runs; the Net screens register with the dispatcher through
// NetRegisterCommand and NetRegisterManageScreen (net_context.h).
#pragma once

void RegisterNet();
