/*
 * Runs a tab's background load and reads how it ended. StartJob holds the view, numbers the load
 * and gives a connection clone to a worker. Its completion comes back on the user-interface thread
 * and is dropped unless the context still lives and the load is the newest. Hold and Finish
 * bracket the loading state, and ReportTabLoadFailure turns a job's outcome into a message.
 */
#include "common/tabload.h"

#include "beklesinu.h"
#include "common/busyanimation.h"
#include "common/servercall.h"
#include "errors.h"
#include "gridview.h"
#include "sqlconnection.h"
#include "utils.h"

bool TTabLoadJob::ConnectionFailed() const
{
    if (!Opened)
        return true;
    if (!Error)
        return false;
    // Rethrowing is the only way to learn the type behind an exception_ptr; an EConnectionError
    // means the link was lost during the call.
    try {
        std::rethrow_exception(Error);
    } catch (const EConnectionError &) {
        return true;
    } catch (...) {
        return false;
    }
}

TTabLoad::TTabLoad(TBusyAnimation *busy, QWidget *view, std::function<int()> customer)
    : FBusy(busy), FView(view), FDisabled(view), FCustomer(std::move(customer))
{
}

void TTabLoad::Hold()
{
    FBusy->Start();
    FDisabled->setEnabled(false);
    if (auto *grid = qobject_cast<TGridView *>(FView)) {
        grid->DetachData();
        // Begun only once, so a load started while another still holds the grid needs just the
        // single EndUpdate in Finish.
        if (!grid->IsUpdating())
            grid->BeginUpdate();
    } else {
        FView->setUpdatesEnabled(false);
    }
}

void TTabLoad::Finish()
{
    if (auto *grid = qobject_cast<TGridView *>(FView)) {
        if (grid->IsUpdating())
            grid->EndUpdate();
    } else {
        FView->setUpdatesEnabled(true);
    }
    FDisabled->setEnabled(true);
    FBusy->Stop();
}

void TTabLoad::StartJob(QObject *context, const TSQLConnection &connection, int report,
                        std::shared_ptr<TTabLoadJob> job, std::function<void(TServerMethods1Client &)> call,
                        std::function<void()> done)
{
    Hold();
    FRunning = true;
    FCarino = FCustomer();
    // Load numbers rise: if load 1 is still out when load 2 starts, load 1's completion finds 1 !=
    // 2 and returns, leaving Finish to load 2.
    job->No = ++FNo;
    job->Carino = FCarino;
    // The worker gets a clone with its own socket; it builds new data and never touches what the
    // tab shows.
    job->Connection = connection.CloneConnection();
    QPointer<QObject> alive(context);
    CreateAwait([job, report, call] {
        try {
            CallOnConnection(job->Connection.get(), report, [&](TServerMethods1Client &proxy) {
                job->Opened = true;
                call(proxy);
            });
        } catch (...) {
            job->Error = std::current_exception();
        }
        job->Connection.reset();   // the clone belongs to this thread
    })->Await([this, alive, job, done] {
        // The tab may have gone with the window; a newer load finishes the tab.
        if (!alive || job->No != FNo)
            return;
        FRunning = false;
        job->ChosenAway = job->Carino != FCustomer();
        done();
    });
}

void ReportTabLoadFailure(const TTabLoadJob &job)
{
    if (job.ConnectionFailed())
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK, 0);
    else if (job.Error)
        ShowException(job.Error);
}
