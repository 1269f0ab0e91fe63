/*
 * Expands the client's request table into rows that tests can walk, each pairing a wrapper's names
 * with a lambda that calls it on sample arguments and gives its result as text.
 */
#include "obscataloguewalk.h"

namespace vt::test {

// Walks a field sequence such as (Text, a)(Int, b) into one samples.take call per field. Two
// macros hand over to each other because a macro cannot expand itself; the pasted _END turns the
// last name left over into an empty macro.
#define OBS_TEST_ARGUMENTS(fields) OBS_FIELD_LIST_CAT(OBS_TEST_ARGUMENT_A fields, _END)
#define OBS_TEST_ARGUMENT_A(Kind, key) OBS_TEST_ARGUMENT OBS_FIELD_LIST_DEFER()(Kind, key) OBS_TEST_ARGUMENT_B
#define OBS_TEST_ARGUMENT_B(Kind, key) OBS_TEST_ARGUMENT OBS_FIELD_LIST_DEFER()(Kind, key) OBS_TEST_ARGUMENT_A
#define OBS_TEST_ARGUMENT_A_END
#define OBS_TEST_ARGUMENT_B_END
// The trailing comma lets requestId follow directly, also when there are no fields.
#define OBS_TEST_ARGUMENT(Kind, key) samples.take<OBSRequestField::Kind>(#key),
#define OBS_REQUEST(wrapper, requestType, Result, fields)                                                              \
    {QStringLiteral(#wrapper), QStringLiteral(#requestType), !std::is_same_v<Result, OBSRequestId>,                    \
        [](OBSWebSocketClient& client, Samples& samples, const QString& requestId) {                                   \
            Q_UNUSED(samples)                                                                                          \
            return qMakePair(resultText(client.wrapper(OBS_TEST_ARGUMENTS(fields) requestId)),                         \
                resultText(OBSRequestResult<Result>::Type()));                                                         \
        }},
// These rows have no call, so a walker must test for null before calling.
#define OBS_REQUEST_BY_HAND(wrapper, requestType, Result, parameters)                                                  \
    {QStringLiteral(#wrapper), QStringLiteral(#requestType), !std::is_same_v<Result, OBSRequestId>, nullptr},

const QList<CatalogueRow>& catalogue()
{
    // Built once, on first use; the macros above must be defined before the include expands the
    // table.
    static const QList<CatalogueRow> rows {
#include "streaming/obs/obsrequestcatalogue.inc"
    };
    return rows;
}

} // namespace vt::test
