#pragma once
// The text of an error that escaped a routine: what() of a standard exception, else "Unknown error".

#include <exception>
#include <string>

namespace platform {

inline std::string ExceptionText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "Unknown error";
}

} // namespace platform
