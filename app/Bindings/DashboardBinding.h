// The controllers that exist from the start, registered lazily, and the permanent site controller.
#pragma once

namespace DashboardBinding {
void dependencies();
}
