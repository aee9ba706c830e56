#pragma once
// What the configuration grid tells the rows that show it.

class ConfigDisplay {
public:
    virtual ~ConfigDisplay() = default;
    // Words, options or selections changed: show them again.
    virtual void configChanged() = 0;
    // The grid was set up for another chip: lay the current page out again.
    virtual void configReset() = 0;
};
