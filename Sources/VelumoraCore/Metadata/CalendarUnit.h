#pragma once

// The calendar unit a statistics chart counts by.

enum class CalendarUnit { day, month };
