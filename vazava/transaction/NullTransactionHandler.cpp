/*
 * Gives access to the one shared handler, whose constructor is private.
 */
#include "vazava/transaction/NullTransactionHandler.h"

NullTransactionHandler* NullTransactionHandler::instance() { return singletonInstance<NullTransactionHandler>(); }
