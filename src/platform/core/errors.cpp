/*
 * Builds each exception from its text, keeping a UTF-8 copy for what().
 */
#include "errors.h"

#include <utility>

Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
