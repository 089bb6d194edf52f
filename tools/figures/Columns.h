#ifndef TOOLS_FIGURES_COLUMNS_H
#define TOOLS_FIGURES_COLUMNS_H

#include <ostream>
#include <string>
#include <vector>

/** A column of a replay's listing: its name, and what it holds (empty: the one
 *  above goes on, as y after x). */
struct Column
{
    const char* name;
    const char* meaning;
};

/** One line per column, indented: its name and what it holds. */
inline void PrintColumnMeanings(std::ostream& out, const std::vector<Column>& columns)
{
    for (const Column& column : columns)
    {
        out << "  " << column.name;
        if (*column.meaning != '\0')
        {
            out << std::string(12 - std::string(column.name).size(), ' ') << column.meaning;
        }
        out << "\n";
    }
}

/** The column names in one line, the listing's first. */
inline void PrintColumnNames(std::ostream& out, const std::vector<Column>& columns)
{
    for (const Column& column : columns)
    {
        out << (&column == &columns.front() ? "" : " ") << column.name;
    }
    out << "\n";
}

#endif
