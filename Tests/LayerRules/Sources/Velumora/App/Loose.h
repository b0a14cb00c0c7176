// Breaks one rule: a file of App/ in none of its folders.
#pragma once
