// Loads the routines its arguments name (as --routine values), says "loaded" and ends: the
// loader's temporary folder must be gone however the process ends.
#include <iostream>

#include "routines/RoutineLoader.h"

using namespace trunc32;

int main(int argc, char** argv)
{
    try {
        std::vector<RoutineRequest> requests;
        for (int i = 1; i < argc; ++i)
            requests.push_back(ParseRoutineOption(argv[i]));
        CandidateRegistry registry;
        LoadRoutines(requests, {}, registry);
    } catch (const RoutineOptionError& error) {
        std::cerr << error.Message() << '\n';
        return 2;
    } catch (const RoutineFileError& error) {
        std::cerr << error.Message() << '\n';
        return 3;
    }
    std::cout << "loaded" << std::endl;
    return std::cout ? 0 : 1;
}
