#pragma once
// The background load of a main-window tab, the part every tab shares: the busy sign turns, the
// tab's view is disabled and detached with its painting held, the load is numbered, a clone of
// the window's connection is opened and the server call runs on a worker; the completion runs on
// the user-interface thread for the newest load only (an older one that ends late is dropped), and
// is told when the customer it loaded for has been chosen away meanwhile. Each tab keeps its own
// completion, which attaches what the load brought and then calls Finish.
//
//   FLoad.Start<TMyJob>(this, *form->bagc, 0,
//       [](TServerMethods1Client &proxy, TMyJob &job) { job.Result = ...; },   // on the worker
//       [this](TMyJob &job) { if (!job.ChosenAway) view->SetDataSet(job.Result); FLoad.Finish(); });
#include "proxim.h"

#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class TBusyAnimation;
class TSQLConnection;

// What one load shares between its worker and its completion; a tab's job adds its results.
struct TTabLoadJob {
    virtual ~TTabLoadJob() = default;
    int No = 0;                     // the load's number
    int Carino = 0;                 // the customer it loads for
    bool Opened = false;            // the clone opened
    std::exception_ptr Error;       // what the call raised
    bool ChosenAway = false;        // set for the completion: another customer is chosen now
    std::unique_ptr<TSQLConnection> Connection;   // the clone; freed on the worker
    // The connection failed: the clone did not open, or was lost during the call.
    bool ConnectionFailed() const;
    bool Failed() const { return !Opened || Error; }
};

class TTabLoad {
public:
    // busy turns while a load runs; view is disabled (unless another widget is named by
    // SetDisabledWhileLoading) and, as a grid, detached with its updates held, as another widget
    // with its painting held. customer: the customer chosen now.
    TTabLoad(TBusyAnimation *busy, QWidget *view, std::function<int()> customer);
    void SetDisabledWhileLoading(QWidget *widget) { FDisabled = widget; }

    // A load runs (started and its completion not yet run).
    bool Running() const { return FRunning; }
    // The customer of the newest load.
    int Carino() const { return FCarino; }

    // Starts a load for the customer chosen now on a clone of connection, opened with the opener's
    // report (0: silent, 1: messages); call runs on the worker with the clone's proxy, done on the
    // user-interface thread while context lives.
    template <class TJob>
    void Start(QObject *context, const TSQLConnection &connection, int report,
               std::function<void(TServerMethods1Client &, TJob &)> call, std::function<void(TJob &)> done,
               std::shared_ptr<TJob> job = std::make_shared<TJob>())
    {
        TJob *typed = job.get();
        StartJob(context, connection, report, job, [call, typed](TServerMethods1Client &p) { call(p, *typed); },
                 [done, typed] { done(*typed); });
    }

    // Ends the loading state in the completion: the view enabled and painted again, the busy sign
    // stopped.
    void Finish();

private:
    void StartJob(QObject *context, const TSQLConnection &connection, int report, std::shared_ptr<TTabLoadJob> job,
                  std::function<void(TServerMethods1Client &)> call, std::function<void()> done);
    void Hold();

    TBusyAnimation *FBusy;
    QWidget *FView;
    QWidget *FDisabled;
    std::function<int()> FCustomer;
    bool FRunning = false;
    int FNo = 0;
    int FCarino = 0;
};

// The completion's report of a failed load: the connection failed (the clone did not open, or was
// lost), or the error the server answered with, or one on the way, with its own text.
void ReportTabLoadFailure(const TTabLoadJob &job);
