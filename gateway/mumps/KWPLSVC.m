KWPLSVC ; KWP line service: runs single M lines sent over TCP, one process per connection
 ; Protocol: PROTOCOL.md beside this routine. Administration: README.md.
 ; Every local of the service starts with %KWP so that lines rarely meet them by chance.
 Q
 ;
START ; Listener: mumps -run START^KWPLSVC CONFIGFILE
 N %KWPC,%KWPH,%KWPK,%KWPP,%KWPD,%KWPE,%KWPJ,%KWPLV,%KWPN,%KWPM,%KWPT
 S $ETRAP="W $ZSTATUS,! ZHALT 2"
 S %KWPC=$ZCMDLINE I %KWPC="" W "usage: mumps -run START^KWPLSVC CONFIGFILE",! ZHALT 2
 I '$$CONF(%KWPC,.%KWPC) W "cannot read configuration ",$ZCMDLINE,! ZHALT 2
 ; The check is called by name: only an entry reference may stand there
 I %KWPC("logoncheck")'?.1"%"1A.AN1"^".1"%"1A.AN D LOG("logoncheck="_$$SHOW(%KWPC("logoncheck"),64)_" is no entry reference LABEL^ROUTINE") ZHALT 2
 ; Every line runs with the rights of this process: root's would be anyone's
 S %KWPE=$$ROOT I %KWPE D LOG($S(%KWPE<0:"cannot tell the account, ",1:"")_"refusing to run as root: start the service under an unprivileged account") ZHALT 6
 D PIDW($G(%KWPC("pidfile")),$J)
 S %KWPD="kwplsn"
 O %KWPD:(LISTEN=%KWPC("port")_":TCP":ATTACH="listener":IOERROR="NOTRAP"):10:"SOCKET"
 E  D LOG("cannot listen on port "_%KWPC("port")) D PIDW($G(%KWPC("pidfile")),"") ZHALT 3
 U %KWPD W /LISTEN(32)
 D LOG("listening on port "_%KWPC("port")_", pid "_$J)
 D LOG("serving connections to "_$$LIST(.%KWPC,"listen")_(" from "_$$LIST(.%KWPC,"allow"))_", at most "_%KWPC("maxconnections")_" ("_%KWPC("maxperpeer")_" per peer address)"_$S(%KWPC("tls"):", TLS"_$S(%KWPC("tlsclients")="require":" with client certificates",1:""),1:", without TLS"))
 ; Repeats counted by an earlier run that ended before it could summarise them
 D FLUSH(.%KWPC)
 S %KWPT("reap")=$ZUT,%KWPT("flush")=$ZUT+(%KWPC("logsummary")*1E6)
 S %KWPE=0,%KWPE("at")=$H,%KWPLV=$ZLEVEL,$ETRAP="D LSNERR^KWPLSVC ZGOTO "_%KWPLV_":ACCEPT^KWPLSVC"
ACCEPT ; The accept loop; a failing client or a failed JOB never ends it
 F  D  Q:$$STOPPED(.%KWPC)
 . K %KWPH S %KWPH=""
 . I $ZUT>%KWPT("reap") D HOUSE(.%KWPJ,.%KWPC,.%KWPT)
 . U %KWPD W /WAIT(1) S %KWPK=$KEY Q:$P(%KWPK,"|")'="CONNECT"
 . S %KWPH=$P(%KWPK,"|",2),%KWPP=$P(%KWPK,"|",3)
 . I '$$ONADDR(%KWPD,%KWPH,.%KWPC) D DROP(%KWPD,%KWPH,"dropped","dropped a connection from "_%KWPP_" to an address outside listen=") Q
 . I '$$ALLOWED(%KWPP,.%KWPC) D REFUSE(%KWPD,%KWPH,3,"Verbindung von "_$$ADDR(%KWPP)_" ist am Zeilendienst nicht erlaubt.","refused-"_%KWPP,"refused peer "_%KWPP) Q
 . S %KWPN=$$LIVE(.%KWPJ,%KWPP,.%KWPM)
 . I %KWPN'<%KWPC("maxconnections")!(%KWPM'<%KWPC("maxperpeer")) S %KWPN=$$CROWDED(.%KWPJ,.%KWPC,%KWPP,.%KWPM)
 . I %KWPN'<%KWPC("maxconnections") D BUSY(%KWPD,%KWPH,"busy","busy: "_%KWPC("maxconnections")_" connections served, refused peer "_%KWPP) Q
 . I %KWPM'<%KWPC("maxperpeer") D REFUSE(%KWPD,%KWPH,4,"Der Zeilendienst nimmt von "_$$ADDR(%KWPP)_" keine weitere Verbindung an: höchstens "_%KWPC("maxperpeer")_" gleichzeitig. Bitte später erneut versuchen.","crowd-"_%KWPP,"busy: "_%KWPP_" holds maxperpeer="_%KWPC("maxperpeer")_" connections, refused another") Q
 . U %KWPD:(DETACH=%KWPH) S %KWPH("pool")=1
 . D HANDOFF(.%KWPH,.%KWPC,.%KWPJ,%KWPP) K %KWPH S %KWPH=""
 D FLUSH(.%KWPC)
 D LOG("stopped, pid "_$J)
 C %KWPD D PIDW($G(%KWPC("pidfile")),"")
 Q
 ;
LSNERR ; Listener error trap: log, answer and drop the connection at hand; the loop goes on
 S $ECODE=""
 D NOTE("listener-error","listener error: "_$ZSTATUS)
 ; Cleared first: should answering or closing fail, the trap runs again without it
 N h,pool S h=$G(%KWPH),pool=$G(%KWPH("pool")) K %KWPH S %KWPH=""
 I h'="",pool U %KWPD:(ATTACH=h)
 I h'="" D UNSERVED(%KWPD,h,"")
 ; A storm of errors (a broken machine) must neither fill the disk nor take the CPU
 I $$H(%KWPE("at"))>60 S %KWPE=0,%KWPE("at")=$H
 S %KWPE=%KWPE+1
 I %KWPE=10 D LOG("ten listener errors within a minute: waiting a second after each further one")
 H:%KWPE>10 1
 Q
 ;
HOUSE(jobs,conf,at) ; Housekeeping between connections: ended serving processes are forgotten (and
 ; what a killed one left behind removed), repeated log lines summarised when their time is up
 D REAP(.jobs,conf("workdir"))
 S at("reap")=$ZUT+2E6
 I $ZUT>at("flush") D FLUSH(.conf) S at("flush")=$ZUT+(conf("logsummary")*1E6)
 Q
 ;
H(h) ; Seconds since the $HOROLOG h
 Q $H-h*86400+$P($H,",",2)-$P(h,",",2)
 ;
HANDOFF(h,conf,jobs,peer) ; Starts a serving process with the detached socket as its principal device
 ; The configuration travels in the command line: kwplsvc stop knows the instance's processes by it
 N cmd,why
 S cmd="SERVE^KWPLSVC:(CMDLINE="""_$$QQ(conf("file"))_""":INPUT=""SOCKET:"_h_""":OUTPUT=""SOCKET:"_h_""":ERROR=""/dev/null""):5"
 S why=$$JOB(cmd)
 I why="" S jobs($ZJOB)=$ZUT_"`"_peer_"`"_$P($$STAT($ZJOB),"`",2) C "socketpool":(SOCKET=h) Q
 ; No process (the account's process limit, a device it cannot open): the client is told, the
 ; log says why
 U %KWPD:(ATTACH=h) S h("pool")=0
 D UNSERVED(%KWPD,h,"cannot start a serving process for "_peer_": "_why)
 Q
 ;
JOB(cmd) ; Runs the JOB command cmd; empty when the process started, otherwise why it did not
 N $ETRAP S $ETRAP="S $ECODE="""" Q $P($ZSTATUS,"","",3,$L($ZSTATUS,"",""))"
 J @cmd
 Q $S($T:"",1:"JOB timed out after 5 s (the account's process limit?)")
 ;
BUSY(dev,h,key,log) ; Tells a client that no process serves it now, then drops it
 D REFUSE(dev,h,4,"Der Zeilendienst ist ausgelastet und nimmt gerade keine Verbindung an. Bitte später erneut versuchen.",key,log)
 Q
 ;
UNSERVED(dev,h,log) ; Tells a client that the service could not serve it (a fault of the server, not
 ; a full house), then drops it; the log line says why
 D REFUSE(dev,h,7,"Der Zeilendienst konnte für diese Verbindung keinen Prozess starten. Die Ursache steht im Protokoll des Zeilendienstes; bitte den ERP-Administrator verständigen.","unserved",log)
 Q
 ;
REFUSE(dev,h,code,text,key,log) ; Tells a peer why it is refused, then drops it; the log line is one
 ; that may repeat (NOTE), under key
 U dev:(SOCKET=h)
 W $$FRAME($$REPLY(code,text,"",""))
 C dev:(SOCKET=h)
 D:log'="" NOTE(key,log)
 Q
 ;
DROP(dev,h,key,log) ; Closes a connection without a byte
 C dev:(SOCKET=h)
 D NOTE(key,log)
 Q
 ;
LIVE(jobs,peer,mine) ; Serving processes still running, and in mine those serving peer; forgets the
 ; ended ones (a zombie still counts here: CROWDED looks closer)
 N p,n S p="",n=0,mine=0 F  S p=$O(jobs(p)) Q:p=""  D
 . I '$ZGETJPI(p,"ISPROCALIVE") D ENDED(.jobs,p,$G(%KWPC("workdir"))) Q
 . S n=n+1 S:$P(jobs(p),"`",2)=peer mine=mine+1
 Q n
 ;
CROWDED(jobs,conf,peer,mine) ; The count at a limit. Ended processes that nobody reaped (zombies) do
 ; not count; a process started within the last second may serve a client that has already gone
 ; (one that connects and closes at once): a moment for it to end, then the count stands
 N n,i,p,young
 D REAP(.jobs,conf("workdir")) S n=$$LIVE(.jobs,peer,.mine)
 I n<conf("maxconnections"),mine<conf("maxperpeer") Q n
 S young=0,p="" F  S p=$O(jobs(p)) Q:p=""  I $ZUT-jobs(p)<1000000 S young=1 Q
 I young F i=1:1:6 H 0.025 D REAP(.jobs,conf("workdir")) S n=$$LIVE(.jobs,peer,.mine) Q:(n<conf("maxconnections"))&(mine<conf("maxperpeer"))
 Q n
 ;
REAP(jobs,dir) ; Forgets the serving processes that ended, zombies and reused PIDs included
 N p S p="" F  S p=$O(jobs(p)) Q:p=""  I '$$ALIVE(p,$P(jobs(p),"`",3)) D ENDED(.jobs,p,dir)
 Q
 ;
ENDED(jobs,p,dir) ; A serving process ended: a process killed outright left its capture file behind
 N f S f=dir_"/kwplsvc-"_p_".out"
 K jobs(p)
 I $$EXISTS(f) O f:(READONLY) C f:DELETE
 Q
 ;
ALIVE(pid,start) ; Does process pid run, and is it the one that started at start (clock ticks since
 ; boot, as /proc tells; empty: any)? A zombie does not run. Where /proc cannot be read, the
 ; engine's word stands: a live run is never taken for an ended one
 N s
 Q:'$ZGETJPI(pid,"ISPROCALIVE") 0
 S s=$$STAT(pid) Q:s="" 1
 Q ($P(s,"`")'="Z")&((start="")!($P(s,"`",2)=start))
 ;
STAT(pid) ; The state and start time of a process as state`start (fields 3 and 22 of /proc/PID/stat);
 ; empty when there is no such process
 N f,s,io,$ETRAP S io=$IO,f="/proc/"_pid_"/stat",s=""
 S $ETRAP="S $ECODE="""" U io Q """""
 O f:(READONLY:FIXED:RECORDSIZE=1024) U f R s#1024 C f U io
 ; The name in brackets may hold blanks and brackets: the fields after the last ")" count
 S s=$P(s,")",$L(s,")"))
 Q $P(s," ",2)_"`"_$P(s," ",21)
 ;
EXISTS(f) ; Does the file f exist? $ZSEARCH starts afresh once a search has run out: it is asked twice
 N r S r=$ZSEARCH(f,76) Q:r="" 0
 S r=$ZSEARCH(f,76)
 Q 1
 ;
ADDR(peer) ; A peer's address as a person reads it: IPv4 without its IPv6 mapping
 Q $S($E(peer,1,7)="::ffff:":$E(peer,8,$L(peer)),1:peer)
 ;
ONADDR(dev,h,conf) ; Did the connection arrive at an address the service listens on?
 N a,i,ok
 Q:$D(conf("listen","*")) 1
 S a=$ZSOCKET(dev,"LOCALADDRESS",$ZSOCKET(dev,"INDEX",h))
 S:$E(a,1,7)="::ffff:" a=$E(a,8,$L(a))
 Q $D(conf("listen",a))>0
 ;
ALLOWED(peer,conf) ; Is the peer address on the allow-list? IPv4 may arrive mapped into IPv6
 N a,ok,v4
 S v4=$S($E(peer,1,7)="::ffff:":$E(peer,8,$L(peer)),1:peer),ok=0
 S a="" F  S a=$O(conf("allow",a)) Q:a=""  D  Q:ok
 . I $E(a,$L(a))="*" S a=$E(a,1,$L(a)-1) S ok=($E(peer,1,$L(a))=a)!($E(v4,1,$L(a))=a) S a=a_"*" Q
 . S ok=(peer=a)!(v4=a)
 Q ok
 ;
LIST(conf,key) ; The values of a list key, separated by commas
 N a,s S a="",s="" F  S a=$O(conf(key,a)) Q:a=""  S s=s_$S(s="":"",1:",")_a
 Q s
 ;
ROOT() ; Does this process run as root? 1 yes, 0 no, -1 unknown. The real and the effective user
 ; come from /proc/PID/status, read in one piece (read by lines, GT.M finds /proc files empty)
 N f,s,io,$ETRAP S io=$IO,f="/proc/"_$J_"/status",s=""
 S $ETRAP="S $ECODE="""" U io Q -1"
 O f:(READONLY:FIXED:RECORDSIZE=8192) U f R s#8192 C f U io
 S s=$TR($P($P(s,"Uid:",2),$C(10)),$C(9)," ")
 Q:$P(s," ",2)'?1.N!($P(s," ",3)'?1.N) -1
 Q ($P(s," ",2)=0)!($P(s," ",3)=0)
 ;
STOPPED(conf) ; Has an administrator asked for a stop through the stop flag?
 N f S f=$G(conf("stopfile")) Q:f="" 0
 ; Not found, $ZSEARCH starts afresh; found, the listener stops and never asks again
 I $ZSEARCH(f,77)="" Q 0
 ; Read-only: the administrator's flag may belong to another account
 O f:(READONLY) C f:DELETE
 Q 1
 ;
QQ(s) ; Doubles the quotes of a text that goes into a string literal
 N i,o S o=$P(s,"""") F i=2:1:$L(s,"""") S o=o_""""""_$P(s,"""",i)
 Q o
 ;
CONF(file,conf) ; Reads key=value lines; "#" starts a comment. Safe defaults for what is missing.
 N l,k,v,dir,eof,n
 K conf
 I $ZSEARCH(file,78)="" Q 0
 O file:(READONLY) U file F  R l S eof=$ZEOF Q:eof&(l="")  D  Q:eof
 . S l=$TR(l,$C(13,9)," ") F  Q:$E(l)'=" "  S l=$E(l,2,$L(l))
 . Q:l=""  Q:$E(l)="#"
 . S k=$P(l,"="),v=$P(l,"=",2,$L(l,"="))
 . F  Q:$E(k,$L(k))'=" "  S k=$E(k,1,$L(k)-1)
 . F  Q:$E(v)'=" "  S v=$E(v,2,$L(v))
 . F  Q:$E(v,$L(v))'=" "  S v=$E(v,1,$L(v)-1)
 . I k="allow"!(k="listen") S conf(k,v)="" Q
 . I k="namespace" S conf("ns",$P(v,"="))=$P(v,"=",2,$L(v,"=")) Q
 . S conf(k)=v
 C file
 ; Without allow and listen lines: loopback only
 I $D(conf("allow"))=0 S conf("allow","127.0.0.1")="",conf("allow","::1")=""
 I $D(conf("listen"))=0 S conf("listen","127.0.0.1")=""
 S dir=$P(file,"/",1,$L(file,"/")-1)
 S:$G(conf("port"))="" conf("port")=9200
 S:$G(conf("workdir"))="" conf("workdir")=$S(dir="":".",1:dir)
 S:$G(conf("logfile"))="" conf("logfile")=conf("workdir")_"/kwplsvc.log"
 S:$G(conf("logoncheck"))="" conf("logoncheck")="PASS^%ONLCL0"
 F k="maxconnections:64","greettimeout:10","idletimeout:0","logontimeout:20","logonfailures:5","resumetime:300","peerfailures:20","failurewindow:900","failurelock:60","logsummary:60" S n=$P(k,":"),v=$G(conf(n)) S conf(n)=$S(v?1.N.1(1".".N):+v,1:$P(k,":",2))
 ; One peer address holds half the places unless told otherwise; a log-on is due within the
 ; greeting time at least
 S v=$G(conf("maxperpeer")),conf("maxperpeer")=$S(v?1.N&(v>0):+v,conf("maxconnections")>1:conf("maxconnections")\2,1:1)
 S:conf("logontimeout")<conf("greettimeout") conf("logontimeout")=conf("greettimeout")
 S:conf("logsummary")<1 conf("logsummary")=1
 ; Files counting repeated log lines, one per kind of line, named after the instance's port
 S conf("tally")=conf("workdir")_"/kwplsvc-"_conf("port")_"-"
 S conf("tls")=$G(conf("tlscert"))'="",conf("tlsclients")=$G(conf("tlsclients"))
 S conf("file")=file
 Q 1
 ;
PIDW(file,pid) ; Writes the PID file, or removes it when pid is empty
 Q:file=""
 I pid="" O file C file:DELETE Q
 O file:(NEWVERSION) U file W pid,! C file
 Q
 ;
LOG(text) ; Appends one line with time and PID to the service's own log file. Opened for each line,
 ; so that a log renamed by a rotation is followed by a new one at once
 N io,f,c,i S io=$IO,f=$G(%KWPC("logfile")) Q:f=""
 ; Last defence: nothing may break the line (a peer's bytes go through SHOW first)
 S c="" F i=0:1:31,127 S c=c_$C(i)
 O f:(APPEND) U f W $ZDATE($H,"YEAR-MM-DD 24:60:SS")," [",$J,"] ",$TR(text,c),! C f
 U io
 Q
 ;
NOTE(key,text) ; A log line that may repeat, kept apart by key (a kind, and a peer where it tells):
 ; the first is written, the repeats only counted, one time a line in the key's tally file, until
 ; the listener writes their summary (FLUSH), at most once per logsummary seconds
 N io,f,now,c,i S io=$IO,f=$G(%KWPC("tally"))
 I f="" D LOG(text) Q
 S c="" F i=0:1:44,47,58:1:64,91:1:94,96,123:1:255 S c=c_$C(i)
 S f=f_$E($TR(key,c),1,80)_".tally",now=$ZDATE($H,"YEAR-MM-DD 24:60:SS")
 I $$EXISTS(f) O f:(APPEND) U f W now,! C f U io Q
 D LOG(text)
 S c="" F i=0:1:31,127 S c=c_$C(i)
 O f:(APPEND) U f W now," ",$TR(text,c),! C f U io
 Q
 ;
FLUSH(conf) ; One line for each kind of repeated log line: how often it came again and when, then
 ; the count starts anew. A tally file is renamed before it is read, so that a repeat counted
 ; meanwhile goes into a new one
 N pat,f,g,l,n,first,last,text,io,eof
 S io=$IO,pat=conf("tally")_"*.tally"
 F  S f=$ZSEARCH(pat,79) Q:f=""  D
 . S g=f_".sum"
 . O f:(READONLY) C f:(RENAME=g)
 . S n=-1,text="",first="",last=""
 . O g:(READONLY) U g F  R l S eof=$ZEOF Q:eof&(l="")  D  Q:eof
 . . S n=n+1,last=$E(l,1,19) I n=0 S first=last,text=$E(l,21,$L(l))
 . C g:DELETE U io
 . ; The first line of a tally holds the text; a repeat that found its tally gone has none
 . I text="" S n=n+1,text="(log line "_$P($P(f,"/",$L(f,"/")),".tally")_")"
 . D:n>0 LOG(n_" more time"_$S(n=1:"",1:"s")_" between "_first_" and "_last_": "_text)
 Q
 ;
SHOW(s,max) ; What a peer sent, for the log: at most max bytes, quoted, every byte outside
 ; printable ASCII (and the backslash and quote) as \xNN, and the full length when cut
 N o,i,c,b
 S o="" F i=1:1:$L(s) Q:i>max  S c=$E(s,i),b=$A(c) S o=o_$S(b<32!(b>126)!(c="\")!(c=""""):"\x"_$E("0123456789abcdef",b\16+1)_$E("0123456789abcdef",b#16+1),1:c)
 Q """"_o_""""_$S($L(s)>max:"... ("_$L(s)_" bytes)",1:"")
 ;
SERVE ; Serving process, JOBbed by the listener with the configuration file as its command line
 N %KWPC,%KWPS
 S $ETRAP="D FATAL^KWPLSVC"
 I '$$CONF($ZCMDLINE,.%KWPC) ZHALT 2
 D OPENSOCK
 ; Handshake and greeting within the greeting time, whatever the peer does: the handshake's
 ; own time-out never ends a handshake the peer does not begin
 S $ZTIMEOUT=%KWPC("greettimeout")_":D LATE^KWPLSVC"
 I %KWPC("tls"),'$$TLS D END(0)
 I '$$GREET D END(0)
 S $ZTIMEOUT=-1
 S %KWPS("lv")=$ZLEVEL,$ETRAP="ZGOTO "_$ZLEVEL_":FAIL^KWPLSVC"
NEXT ; Reads and answers requests; ends the process when the client goes away
 F  D ONE Q:%KWPS("end")
 I %KWPS("end")=2,%KWPS("due") D NOTE("nologon-"_%KWPS("peer"),"closed the connection of "_%KWPS("peer")_": no log-on within "_%KWPC("logontimeout")_" s")
 I %KWPS("end")=2,'%KWPS("due") D NOTE("idle-"_%KWPS("peer"),"closed the connection of "_%KWPS("peer")_": idle for "_%KWPC("idletimeout")_" s")
 D END(0)
 ;
END(code) ; Ends the connection's process however its serving ends (a kill aside: the listener then
 ; removes the capture file). The socket closes, the log-on ends as at its connection's end
 ; (LOGOFF), the capture file goes
 S $ETRAP="ZHALT "_code
 C %KWPS("sock")
 D:%KWPS("who")'="" LOGOFF(1)
 I %KWPS("cap")'="" O %KWPS("cap") C %KWPS("cap"):DELETE
 ZHALT code
 ;
ONE ; Reads one request and answers it; the path every line takes, so kept lean
 N %KWPQ,%KWPP,%KWPO
 ; Before a log-on the connection has until its deadline, after it the idle time
 S %KWPQ=$$RDFRAME($S(%KWPS("due"):%KWPS("due")-$ZUT/1E6,1:%KWPS("idle"))) Q:%KWPS("end")
 ; The first byte is the kind of request: "F" a record in flight, "X" a line, the others in KIND.
 ; Every other request is answered after the replies queued for records in flight
 I $E(%KWPQ)="F" D FLIGHT Q
 D:%KWPS("out")'="" DRAIN
 I $E(%KWPQ)'="X" D KIND(.%KWPQ) Q
 I "01"'[$E(%KWPQ,2)!($L(%KWPQ)<2) D SEND($$REPLY(1,"Ungültige Anfrage an den Zeilendienst: erwartet wird ""X"", eine Ziffer 0 oder 1 und die Zeile.","","")) Q
 ; No line runs before a log-on
 I '%KWPS("auth") D SEND($$REPLY(5,"Nicht angemeldet: der Zeilendienst führt erst nach einer erfolgreichen Anmeldung Zeilen aus. Die Zeile wurde nicht ausgeführt.","","")) Q
 S %KWPS("capnow")=$E(%KWPQ,2)
 ; The capture file stays open (OPEN of an open device costs nothing); opened anew only after
 ; a line closed it or failed
 I %KWPS("capnow") O %KWPS("cap"):(NEWVERSION:STREAM:NOWRAP:RECORDSIZE=1048576) U %KWPS("cap")
 E  U "/dev/null"
 S %KWPP=$$RUN($S(%KWPS("msm"):$$MSMZV($E(%KWPQ,3,$L(%KWPQ)),%KWPS("zv")),1:$E(%KWPQ,3,$L(%KWPQ))),%KWPS("zv"))
 S %KWPO=$S(%KWPS("capnow"):$$CAPTURED(%KWPS("cap"),%KWPS("capr")),1:"")
 D:'$$SOCKOK LOST
 ; The reply of REPLY(0,"",P0,output) in its frame, built in one variable and written once
 S %KWPQ=$E(100000033+$L(%KWPP)+$L(%KWPO),2,9)_"00000001000000000"_$E(100000000+$L(%KWPP),2,9)_%KWPP_$E(100000000+$L(%KWPO),2,9)_%KWPO
 U %KWPS("sock") W %KWPQ
 Q
 ;
KIND(q) ; The requests other than a line or record, by their first letter; the greeting names them
 ; (KINDS)
 I $E(q)="L" D LOGON(.q) Q
 I $E(q)="Q" D PROGRESS(q) Q
 I $E(q)="T" D TOKEN(q) Q
 I $E(q)="R" D RESUME(q) Q
 I $E(q)="D" D SERVE^KWPDONE(q) Q
 D SEND($$REPLY(1,"Ungültige Anfrage an den Zeilendienst: unbekannte Art "_$$SHOW($E(q),1)_".","",""))
 Q
 ;
KINDS() ; The request kinds this service knows, as words for the greeting; clients skip unknown ones
 Q "logon line flight resume done"
 ;
FLIGHT ; A record of a run in flight, in %KWPQ: "F", capture digit, the run's id (eight length
 ; digits and its bytes), the record's number (eight digits, 0 the opening record) and the line.
 ; Records run in order, each at most once; from the first one not taken (an answer, a failed
 ; line) or a stop through PROGRESS on, the run's records are skipped (code 6) unrun. The
 ; progress record ^KWPRUN(who,run) is pid`last taken`begun`state`start`until`pstart
 ; (PROTOCOL.md): "begun" is set before the line runs and cleared after, so that only a record
 ; whose process died in between is uncertain. Only %KWP locals, hidden from the line (RUN): the
 ; lines of a run share the connection's locals as X lines do
 N %KWPN,%KWPI,%KWPR,%KWPU
FLY S %KWPN=$E(%KWPQ,3,10),%KWPR=$E(%KWPQ,11,10+%KWPN),%KWPI=$E(%KWPQ,11+%KWPN,18+%KWPN)
 I "01"'[$E(%KWPQ,2)!($E(%KWPQ,2)="")!(%KWPN'?8N)!(%KWPI'?8N)!(%KWPR="") D SEND($$REPLY(1,"Ungültige Anfrage an den Zeilendienst: erwartet wird ""F"", eine Ziffer 0 oder 1, die Kennung des Laufs, acht Ziffern der Satznummer und die Zeile.","","")) Q
 I '%KWPS("auth") D SEND($$REPLY(5,"Nicht angemeldet: der Zeilendienst führt erst nach einer erfolgreichen Anmeldung Zeilen aus. Die Zeile wurde nicht ausgeführt.","","")) Q
 S %KWPI=+%KWPI,%KWPU=%KWPS("who")
 I %KWPI=0,'$$BEGIN(%KWPU,%KWPR) D SEND($$REPLY(1,"Ungültige Anfrage an den Zeilendienst: ein anderer Lauf dieser Anmeldung trägt dieselbe Kennung.","","")) Q
 I %KWPR'=%KWPS("run")!(%KWPI'=(%KWPS("seq")+1)) D SKIP("") Q
 ; Begun first, then the stop asked: a PROGRESS between the two sees the record begun. The
 ; record before, taken and not yet marked (TOOK), is marked in the same SET
 I %KWPS("took")'="" S $P(^KWPRUN(%KWPU,%KWPR),"`",2,3)=%KWPS("took")_"`"_%KWPI,%KWPS("took")=""
 E  S $P(^KWPRUN(%KWPU,%KWPR),"`",3)=%KWPI
 I '$D(^KWPRUN(%KWPU,%KWPR,"go")) S $P(^KWPRUN(%KWPU,%KWPR),"`",3,4)="`S",%KWPS("run")="" D SKIP("S") Q
 S %KWPS("seq")=%KWPI,%KWPS("fly")=1,%KWPS("capnow")=$E(%KWPQ,2)
 I %KWPS("capnow") O %KWPS("cap"):(NEWVERSION:STREAM:NOWRAP:RECORDSIZE=1048576) U %KWPS("cap")
 E  U "/dev/null"
 S %KWPP=$$RUN($S(%KWPS("msm"):$$MSMZV($E(%KWPQ,19+%KWPN,$L(%KWPQ)),%KWPS("zv")),1:$E(%KWPQ,19+%KWPN,$L(%KWPQ))),%KWPS("zv"))
 S %KWPO=$S(%KWPS("capnow"):$$CAPTURED(%KWPS("cap"),%KWPS("capr")),1:""),%KWPS("fly")=0
 ; The line left the socket where it was (SOCKOK; should the device be gone, the error trap asks)
 I $ZSOCKET(%KWPS("sock"),"INDEX",%KWPS("h"))'=0 D LOST
 ; Taken: marked with the next record's begun mark while that one is already here, otherwise
 ; before the service waits or answers (TOOK); so no answer leaves before its mark
 I $S(%KWPS("capnow"):%KWPO,1:%KWPP)="" S %KWPS("took")=%KWPI
 E  S $P(^KWPRUN(%KWPU,%KWPR),"`",3,4)="`R",%KWPS("run")="" K ^KWPRUN(%KWPU,%KWPR,"go")
 ; The reply of REPLY(0,"",P0,output) in its frame, queued: while the next records are already
 ; here, their replies go out together (RDFRAME), at the latest once a kilobyte is due (about 25
 ; replies: should a record hang, few answers of records before it wait behind it)
 S %KWPS("out")=%KWPS("out")_$E(100000033+$L(%KWPP)+$L(%KWPO),2,9)_"00000001000000000"_$E(100000000+$L(%KWPP),2,9)_%KWPP_$E(100000000+$L(%KWPO),2,9)_%KWPO
 D:$L(%KWPS("out"))>1024 DRAIN
 ; The next request a record whose frame is here already: it runs at once
 S %KWPQ=%KWPS("in") Q:$E(%KWPQ,9)'="F"  Q:'$$WHOLE(%KWPQ)
 S %KWPN=+$E(%KWPQ,1,8),%KWPS("in")=$E(%KWPQ,9+%KWPN,$L(%KWPQ)),%KWPQ=$E(%KWPQ,9,8+%KWPN)
 G FLY
 ;
BEGIN(who,run) ; The opening record of run: the connection's earlier run gives way to it (its client
 ; has every answer of it). False when another connection's run of the log-on has that id
 N r S r=$G(^KWPRUN(who,run))
 I r'="",$P(r,"`")'=$J,$P(r,"`",6)="" Q 0
 D TOOK
 K:%KWPS("rec")'="" ^KWPRUN(who,%KWPS("rec"))
 D RUNS(who)
 S ^KWPRUN(who,run)=$J_"`-1```"_$H_"``"_%KWPS("pstart"),^KWPRUN(who,run,"go")=""
 S %KWPS("rec")=run,%KWPS("run")=run,%KWPS("seq")=-1
 Q 1
 ;
RUNS(who) ; Progress records past their time go, of every log-on; one whose process ended unnoticed
 ; (killed) gets its time now. Of who's records at most maxconnections stay: the oldest of
 ; ended connections give way (one per live connection always fits)
 N w,r,v,now,n,old,until
 S now=$ZUT\1000000,w="",n=0
 F  S w=$O(^KWPRUN(w)) Q:w=""  S r="" F  S r=$O(^KWPRUN(w,r)) Q:r=""  D
 . S v=$G(^KWPRUN(w,r)),until=$P(v,"`",6)
 . I until="",$P(v,"`")'=$J,'$$ALIVE(+v,$P(v,"`",7)) S until=now+%KWPC("resumetime"),$P(^KWPRUN(w,r),"`",6)=until K ^KWPRUN(w,r,"go")
 . I until'="",until<now K ^KWPRUN(w,r) Q
 . I w=who S n=n+1 S:until'="" old(until,r)=""
 F  Q:n<%KWPC("maxconnections")  S until=$O(old("")) Q:until=""  S r=$O(old(until,"")) K old(until,r),^KWPRUN(who,r) S n=n-1
 Q
 ;
SKIP(state) ; A record of a run that stopped before it: not run. State "S": a progress request of the
 ; log-on stopped the run just now
 I state="S" D SEND($$REPLY(6,"Übersprungen: der Lauf wurde auf dem Server angehalten (Frage nach seinem Stand); dieser Satz wurde nicht ausgeführt.","","")) Q
 D SEND($$REPLY(6,"Übersprungen: der Lauf endete vor diesem Satz; er wurde nicht ausgeführt.","",""))
 Q
 ;
PROGRESS(q) ; "Q" and a run's id: how far the run of this log-on got, as last taken`begun`state
 ; (empty when the log-on has no such run). Stops the run first, so that no record of it runs
 ; after the answer; waits up to two seconds for a record begun by a live process to end.
 N run,who,r,v,i
 S run=$E(q,2,$L(q))
 I '%KWPS("auth"),'%KWPS("resumed") D SEND($$REPLY(5,"Nicht angemeldet: der Zeilendienst nennt den Stand eines Laufs nur nach einer erfolgreichen Anmeldung.","","")) Q
 S who=%KWPS("who"),r=$S(run="":"",1:$G(^KWPRUN(who,run)))
 I r="" D SEND($$REPLY(0,"","","")) Q
 K ^KWPRUN(who,run,"go")
 F i=1:1:40 S v=$G(^KWPRUN(who,run)) Q:v=""  S r=v Q:$P(r,"`",3)=""  Q:'$$ALIVE(+r,$P(r,"`",7))  H 0.05
 D SEND($$REPLY(0,"",$P(r,"`",2,4),""))
 Q
 ;
RUN(%KWPL,%KWPZV) ; Runs the line with every service local hidden; returns P0
 N %KWPC,%KWPS,%KWPQ,%KWPP,%KWPO,%KWPN,%KWPI,%KWPR,%KWPU
 X %KWPL
 Q $G(P0)
 ;
LOGON(q) ; A log-on request: "L", then company, branch and password, each as eight length digits
 ; and its bytes. They go to the configured check as values; the connection counts as logged
 ; on when the first "`" piece of the check's answer is not empty. Too many failures in a row
 ; end the connection; a peer with many failures across connections is held back (HELD).
 N c,b,w,n,m,p0,out,ok,held
 ; Three fields, unrolled: the request is as cheap as the check line it replaces
 S n=$E(q,2,9),c=$E(q,10,9+n),m=10+n,n=$E(q,m,m+7),b=$E(q,m+8,m+7+n),m=m+8+n,n=$E(q,m,m+7),w=$E(q,m+8,m+7+n)
 I $E(q,2,9)'?8N!($E(q,10+$L(c),17+$L(c))'?8N)!(n'?8N)!($L(q)'=(m+7+n)) D SEND($$REPLY(1,"Ungültige Anmeldung: erwartet werden ""L"" und drei Felder (Firma, Filiale, Passwort) aus je acht Längenziffern und den Bytes.","","")) Q
 ; The earlier log-on of the connection ends with the request, whatever it brings
 D:%KWPS("who")'="" LOGOFF(0)
 S %KWPS("fails")=%KWPS("fails")+1
 S held=$$HELD(c,b) I held'="" D HOLD(held) Q
 ; What the check writes is its answer for persona M only, as with an answering line
 S %KWPS("capnow")=%KWPS("msm")
 I %KWPS("msm") O %KWPS("cap"):(NEWVERSION:STREAM:NOWRAP:RECORDSIZE=1048576) U %KWPS("cap")
 E  U "/dev/null"
 S p0=$$CHECK(c,b,w,%KWPS("check"),%KWPS("zv"))
 S out=$S(%KWPS("msm"):$$CAPTURED(%KWPS("cap"),%KWPS("capr")),1:""),%KWPS("capnow")=0
 D:'$$SOCKOK LOST
 S ok=$P($S(%KWPS("msm"):out,1:p0),"`")'=""
 ; The log-on's runs in flight are kept under company, branch and user
 I ok S %KWPS("auth")=1,%KWPS("fails")=0,%KWPS("due")=0,%KWPS("who")=c_"`"_b_"`"_$P($S(%KWPS("msm"):out,1:p0),"`")
 E  D FAILED(c,b)
 ; The reply of REPLY(0,"",p0,out) in its frame, built in one variable and written once
 S p0=$E(100000033+$L(p0)+$L(out),2,9)_"00000001000000000"_$E(100000000+$L(p0),2,9)_p0_$E(100000000+$L(out),2,9)_out
 U %KWPS("sock") W p0
 Q:ok
 D:%KWPS("fails")'<%KWPC("logonfailures") TOOMANY
 Q
 ;
LOGOFF(ended) ; The connection's log-on ends: at the connection's end (ended), or with a new log-on
 ; request. Its run stops and its progress record stays resumetime seconds. Its resume token
 ; goes with a new log-on request; at the connection's end it stays as long as the record, so
 ; that a client whose answers were lost can still ask how far its run got (PROTOCOL.md)
 N who,rec,tok,until
 S who=%KWPS("who"),rec=%KWPS("rec"),tok=%KWPS("tok"),until=$ZUT\1000000+%KWPC("resumetime")
 S %KWPS("who")="",%KWPS("rec")="",%KWPS("run")="",%KWPS("tok")="",%KWPS("auth")=0,%KWPS("resumed")=0
 S:'%KWPS("due") %KWPS("due")=$ZUT+(%KWPC("logontimeout")*1E6)
 I rec'="" K ^KWPRUN(who,rec,"go") S:$D(^KWPRUN(who,rec))#2 $P(^KWPRUN(who,rec),"`",6)=until
 Q:tok=""
 I 'ended K ^KWPTOK(tok) Q
 S:$D(^KWPTOK(tok))#2 $P(^KWPTOK(tok),"`",3)=until
 Q
 ;
TOOMANY ; Too many failed log-ons in a row (password or token): the connection ends
 D NOTE("failures-"_%KWPS("peer"),"closed the connection of "_%KWPS("peer")_": "_%KWPS("fails")_" failed log-ons in a row") S %KWPS("end")=1
 Q
 ;
HOLD(text) ; A log-on held back: refused with code 8 and the reason, unchecked; a failure in a row
 D SEND($$REPLY(8,text,"",""))
 D:%KWPS("fails")'<%KWPC("logonfailures") TOOMANY
 Q
 ;
HELD(c,b) ; Why a log-on of this connection's peer is held back, in German; empty when it may go on.
 ; A peer without failures of its own within failurewindow goes on at once. One locked after
 ; peerfailures failures (COUNT) is refused unchecked; one that failed waits up to 8 s before
 ; each log-on for a company and branch with that many failures (from any peers)
 N p,a,now,s
 S p=$G(^KWPGUARD("peer",%KWPS("peer"))) Q:p="" ""
 S now=$ZUT\1000000
 Q:now-$P(p,"`",3)>%KWPC("failurewindow") ""
 S s=$P(p,"`",4)-now
 I s>0 Q "Zu viele fehlgeschlagene Anmeldungen von "_$$ADDR(%KWPS("peer"))_": Anmeldungen von dort sind noch "_s_" Sekunden gesperrt. Diese Anmeldung wurde nicht geprüft."
 Q:c'?1.18N!(b'?1.18N) ""
 S a=$G(^KWPGUARD("company",c_"`"_b)),s=a-%KWPC("peerfailures")+1
 I s>0,now-$P(a,"`",3)'>%KWPC("failurewindow") H $S(s>8:8,1:s)
 Q ""
 ;
FAILED(c,b) ; Counts a failed log-on for the peer and, when they are numbers, company and branch
 N now S now=$ZUT\1000000
 D COUNT("peer",%KWPS("peer"),now)
 D:c?1.18N&(b?1.18N) COUNT("company",c_"`"_b,now)
 Q
 ;
COUNT(kind,key,now) ; One failure more in key's episode: ^KWPGUARD(kind,key)=failures`first`last`
 ; locked until (seconds). An episode ends failurewindow s after its last failure, and is logged
 ; once when it reaches peerfailures and once when it is over. From then on a peer is locked,
 ; failurelock seconds and twice as long after each further failure (at most failurewindow)
 N r,n,e
 L +^KWPGUARD(kind,key):2
 S r=$G(^KWPGUARD(kind,key))
 I r'="",now-$P(r,"`",3)>%KWPC("failurewindow") D EPISODE(kind,key,r) S r=""
 S n=r+1,$P(r,"`")=n,$P(r,"`",3)=now S:n=1 $P(r,"`",2)=now
 S e=n-%KWPC("peerfailures")
 I kind="peer",e'<0 S e=%KWPC("failurelock")*(2**$S(e>12:12,1:e)),$P(r,"`",4)=now+$S(e>%KWPC("failurewindow"):%KWPC("failurewindow"),1:e)
 S ^KWPGUARD(kind,key)=r
 L -^KWPGUARD(kind,key)
 I n=%KWPC("peerfailures") D LOG($$WHAT(kind,key)_": "_n_" failed within "_(now-$P(r,"`",2))_" s; "_$S(kind="peer":"its log-ons are locked for "_($P(r,"`",4)-now)_" s, twice as long after each further failure",1:"log-ons for it from peers that failed wait up to 8 s"))
 I now-$G(^KWPGUARD("swept"))>%KWPC("failurewindow") D SWEEP(now)
 Q
 ;
EPISODE(kind,key,r) ; An episode of failures is over: logged when it had reached peerfailures
 D:+r'<%KWPC("peerfailures") LOG($$WHAT(kind,key)_": over, "_+r_" failed within "_($P(r,"`",3)-$P(r,"`",2))_" s")
 Q
 ;
WHAT(kind,key) ; What an episode counts, for the log
 Q $S(kind="peer":"log-ons from "_key,1:"log-ons for company "_$P(key,"`")_", branch "_$P(key,"`",2))
 ;
SWEEP(now) ; Removes the episodes that are over, once per failurewindow
 N k,key,r
 S ^KWPGUARD("swept")=now
 F k="peer","company" S key="" F  S key=$O(^KWPGUARD(k,key)) Q:key=""  D
 . L +^KWPGUARD(k,key):0 E  Q
 . S r=$G(^KWPGUARD(k,key)) I now-$P(r,"`",3)>%KWPC("failurewindow") D EPISODE(k,key,r) K ^KWPGUARD(k,key)
 . L -^KWPGUARD(k,key)
 Q
 ;
TOKEN(q) ; "T" and a resume token, 32 hexadecimal digits in lower case that the client chose at
 ; random after its log-on. A fresh connection may log on with it once (RESUME) to ask how far
 ; this log-on's run got. Kept as ^KWPTOK(SHA-256 of the token)=pid`pstart`until`company`branch`
 ; user: the serving process, and until when an ended connection's token stays (empty while
 ; the log-on lasts); the token itself is kept nowhere. A connection keeps one token: a new
 ; one replaces its earlier one.
 N t,h
 S t=$E(q,2,$L(q))
 I $L(t)'=32!($TR(t,"0123456789abcdef")'="") D SEND($$REPLY(1,"Ungültige Anfrage an den Zeilendienst: erwartet wird ""T"" und ein Schlüssel aus 32 Hexadezimalziffern.","","")) Q
 I '%KWPS("auth") D SEND($$REPLY(5,"Nicht angemeldet: der Zeilendienst nimmt einen Schlüssel zur Wiederaufnahme nur nach einer erfolgreichen Anmeldung an.","","")) Q
 S h=$$SHA^KWPSHA(t)
 D TOKENS(%KWPS("who"))
 K:%KWPS("tok")'="" ^KWPTOK(%KWPS("tok"))
 S ^KWPTOK(h)=$J_"`"_%KWPS("pstart")_"``"_%KWPS("who"),%KWPS("tok")=h
 D SEND($$REPLY(0,"","",""))
 Q
 ;
TOKENS(who) ; Tokens past their time go, of every log-on; one whose process ended unnoticed (killed)
 ; gets its time now. who holds at most maxconnections: the oldest of ended connections give way
 N k,r,now,n,old,until
 S now=$ZUT\1000000,k="",n=0
 F  S k=$O(^KWPTOK(k)) Q:k=""  D
 . S r=$G(^KWPTOK(k)),until=$P(r,"`",3)
 . I until="",$P(r,"`")'=$J,'$$ALIVE(+r,$P(r,"`",2)) S until=now+%KWPC("resumetime"),$P(^KWPTOK(k),"`",3)=until
 . I until'="",until<now K ^KWPTOK(k) Q
 . I $P(r,"`",4,$L(r,"`"))=who S n=n+1 S:until'="" old(until,k)=""
 F  Q:n<%KWPC("maxconnections")  S until=$O(old("")) Q:until=""  S k=$O(old(until,"")) K old(until,k),^KWPTOK(k) S n=n-1
 Q
 ;
RESUME(q) ; "R" and a resume token: logs the connection on as the log-on that registered it, for
 ; PROGRESS of that log-on's runs only: no line and no record runs. The token is used up. It is
 ; good while its log-on lasts and, once its connection ended, until its time. The reply is
 ; that of a log-on whose answer is the user id (P0, or written for persona M); an unknown,
 ; malformed or expired token gets an empty answer and counts as a failed log-on.
 N t,h,r,ok,held,until
 S t=$E(q,2,$L(q))
 D:%KWPS("who")'="" LOGOFF(0)
 S %KWPS("fails")=%KWPS("fails")+1
 S held=$$HELD("","") I held'="" D HOLD(held) Q
 S h=$S($L(t)=32&($TR(t,"0123456789abcdef")=""):$$SHA^KWPSHA(t),1:""),r=$S(h="":"",1:$G(^KWPTOK(h)))
 S until=$P(r,"`",3),ok=0
 I r'="" K ^KWPTOK(h) S ok=(until="")!(until'<($ZUT\1000000))
 ; The user id cannot hold a back-quote: it is the last piece, company and branch before it
 I ok S %KWPS("resumed")=1,%KWPS("fails")=0,%KWPS("due")=0,%KWPS("who")=$P(r,"`",4,$L(r,"`"))
 E  D FAILED("","")
 S r=$S(ok:$P(r,"`",$L(r,"`")),1:"")
 D SEND($$REPLY(0,"",$S(%KWPS("msm"):"",1:r),$S(%KWPS("msm"):r,1:"")))
 D:'ok&(%KWPS("fails")'<%KWPC("logonfailures")) TOOMANY
 Q
 ;
CHECK(%KWPA,%KWPB,%KWPW,%KWPR,%KWPZV) ; Calls the log-on check with the values; returns its P0
 N %KWPC,%KWPS,%KWPQ,%KWPP,%KWPO
 K P0
 ; Only the configured entry reference (checked at start) and local names form the call
 X %KWPR
 Q $G(P0)
 ;
FAIL ; Error trap of a line: the stack is unwound to the request loop, the error answered
 S $ECODE=""
 ; Should the answer fail too, the line closed or took the socket: the process ends
 S $ETRAP="D FATAL^KWPLSVC"
 I $G(%KWPS("capnow")) C %KWPS("cap") C %KWPS("capr")
 ; A record in flight that failed ends its run: the records after it are skipped
 I %KWPS("fly") S %KWPS("fly")=0 S $P(^KWPRUN(%KWPS("who"),%KWPS("run")),"`",3,4)="`E" K ^KWPRUN(%KWPS("who"),%KWPS("run"),"go") S %KWPS("run")=""
 D:'$$SOCKOK LOST
 D SEND($$REPLY($S(+$ZSTATUS:+$ZSTATUS,1:1),$ZSTATUS,"",""))
 S $ETRAP="ZGOTO "_%KWPS("lv")_":FAIL^KWPLSVC"
 G NEXT
 ;
LATE ; The greeting time ran out before TLS and greeting were through: the process ends
 S $ETRAP="ZHALT 0"
 D NOTE("silent-"_%KWPS("peer"),"closed the connection of "_%KWPS("peer")_": no "_$S(%KWPC("tls"):"TLS handshake and ",1:"")_"greeting within "_%KWPC("greettimeout")_" s")
 D END(0)
 ;
SOCKOK() ; Is the connection's socket still where the service left it? A line may have closed it
 N $ETRAP S $ETRAP="S $ECODE="""" Q 0"
 Q $ZSOCKET(%KWPS("sock"),"INDEX",%KWPS("h"))=0
 ;
LOST ; A line closed or took the connection's socket: nothing can answer, the process ends
 D LOG("a line closed or took the socket of "_%KWPS("peer")_"; its process ends")
 D END(5)
 ;
FATAL ; Error trap outside of lines: log it and end this connection's process
 S $ETRAP="ZHALT 5"
 D LOG("serving process error, connection closed: "_$ZSTATUS)
 D END(5)
 ;
OPENSOCK ; Moves the socket off the principal device, so a line that USEs $P cannot reach it
 N zs,i,h,p
 ZSHOW "D":zs
 S h="" F i=1:1 Q:'$D(zs("D",i))  I zs("D",i)["SOCKET[0]=" S h=$P($P(zs("D",i),"SOCKET[0]=",2)," "),p=$P($P(zs("D",i),"REMOTE=",2)," ") Q
 ; The check's call, an entry reference as the listener checked it at start (the file may have
 ; changed since: anything else logs nobody on)
 S %KWPS("sock")="kwpsock",%KWPS("end")=0,%KWPS("auth")=0,%KWPS("fails")=0,%KWPS("check")=$S(%KWPC("logoncheck")?.1"%"1A.AN1"^".1"%"1A.AN:"D "_%KWPC("logoncheck")_"(%KWPA,%KWPB,%KWPW)",1:"S P0="""""),%KWPS("msm")=0,%KWPS("zv")="",%KWPS("cap")="",%KWPS("peer")=$P(p,"@"),%KWPS("h")=h,%KWPS("fly")=0,%KWPS("run")="",%KWPS("who")="",%KWPS("resumed")=0,%KWPS("tok")="",%KWPS("out")="",%KWPS("took")="",%KWPS("in")=""
 ; The run whose progress record this connection keeps; the process's start time tells it from
 ; a later process of the same PID; the time by which the connection must have logged on
 S %KWPS("rec")="",%KWPS("pstart")=$P($$STAT($J),"`",2),%KWPS("due")=$ZUT+(%KWPC("logontimeout")*1E6)
 S %KWPS("idle")=$S(%KWPC("idletimeout")>0:%KWPC("idletimeout"),1:"")
 U $P:(DETACH=h)
 O %KWPS("sock")::0:"SOCKET"
 U %KWPS("sock"):(ATTACH=h)
 ; A read buffer of 64 KiB (the engine's default is 1 KiB) takes a batch of records in flight
 ; with a few reads
 U %KWPS("sock"):(NODELIMITER:ZNODELAY:WIDTH=1048576:NOWRAP:IOERROR="NOTRAP":ZBFSIZE=65536)
 O "/dev/null" U "/dev/null":(NOWRAP)
 Q
 ;
TLS() ; Switches the connection to TLS within the greeting time; false (logged) when that fails
 N t S t=$ZUT
 U %KWPS("sock") W /TLS("server",%KWPC("greettimeout"),"kwplsvc")
 I $T,'$DEVICE Q 1
 ; A handshake the service refused ends before the time is up, with its reason in $DEVICE
 D NOTE("tls-"_%KWPS("peer")_"-"_$P($DEVICE,":",2),"TLS handshake with "_%KWPS("peer")_" failed: "_$S($ZUT-t<(%KWPC("greettimeout")*1E6-2E5):$$SHOW($$REASON($DEVICE),200),1:"no handshake within "_%KWPC("greettimeout")_" s"))
 Q 0
 ;
REASON(device) ; Why a TLS handshake failed, from $DEVICE ("1,;error:...")
 N r S r=$P(device,",",2,$L(device,","))
 Q $S($E(r)=";":$E(r,2,$L(r)),1:r)
 ;
GREET() ; Reads the greeting within the greeting time; maps the namespace to its global directory
 N g,ns,gld,p
 S g=$$RDFRAME(%KWPC("greettimeout"))
 I %KWPS("end")=2 D NOTE("silent-"_%KWPS("peer"),"closed the connection of "_%KWPS("peer")_": no greeting within "_%KWPC("greettimeout")_" s")
 Q:%KWPS("end") 0
 S p=$E(g,5),ns=$E(g,6,$L(g))
 I $E(g,1,4)'="KWP1"!("CM"'[p)!(p="") D NOTE("greeting-"_%KWPS("peer"),"unknown greeting "_$$SHOW(g,64)_" from "_%KWPS("peer")) D SEND($$REPLY(1,"Unbekannte Begrüßung: der Client spricht nicht das Protokoll KWP1.","","")) Q 0
 S gld=$S(ns=""!($L(ns)>64):"",1:$G(%KWPC("ns",ns)))
 ; The reply names the namespace as the log does: bounded, every unusual byte escaped
 I gld="" D NOTE("namespace-"_%KWPS("peer"),"unknown namespace "_$$SHOW(ns,64)_" from "_%KWPS("peer")) D SEND($$REPLY(2,"Der Namensraum "_$$SHOW(ns,64)_" ist auf diesem Server nicht eingerichtet.","","")) Q 0
 S $ZGBLDIR=gld
 S %KWPS("msm")=(p="M"),%KWPS("zv")=$S(p="M":"MSM-Persona des KWP-Zeilendienstes auf "_$ZVERSION,1:$ZVERSION)
 S %KWPS("cap")=%KWPC("workdir")_"/kwplsvc-"_$J_".out"
 ; Read back through a device of its own: one open for both would read line by line
 S %KWPS("capr")=%KWPC("workdir")_"/./kwplsvc-"_$J_".out"
 O %KWPS("cap"):(NEWVERSION:STREAM:NOWRAP:RECORDSIZE=1048576)
 D SEND($$REPLY(0,"",$$KINDS,""))
 Q 1
 ;
RDFRAME(t) ; One frame's payload, within t seconds when t is not empty. %KWPS("end") is set when
 ; the client went away or broke the framing (1) or the time ran out (2). While records are in
 ; flight the socket is read in large pieces and their frames mostly come out of %KWPS("in")
 ; without a READ. Queued replies go out before the service waits for the network, not while a
 ; frame is here
 N len,x,in
 S in=%KWPS("in")
 ; No whole frame here and replies queued: what the network holds now. A READ with no time
 ; costs a wait of its own when nothing is there: it is made only while the client is likely to
 ; have sent on
 I '$$WHOLE(in),%KWPS("out")'="" U %KWPS("sock") R x#65536:0 S in=in_x
 I $$WHOLE(in) S len=+$E(in,1,8),%KWPS("in")=$E(in,9+len,$L(in)) Q $E(in,9,8+len)
 D:%KWPS("out")'="" DRAIN
 S:t'=""&(t<0) t=0
 S len=$E(in,1,8),x=$E(in,9,$L(in)),%KWPS("in")=""
 S:$L(len)<8 len=len_$$RDN(8-$L(len),t) Q:%KWPS("end") ""
 I len'?8N D SEND($$REPLY(1,"Ungültiger Rahmen: die Länge muss aus acht Ziffern bestehen.","","")) S %KWPS("end")=1 Q ""
 I +len>1048576 D SEND($$REPLY(1,"Ungültiger Rahmen: mehr als 1048576 Bytes.","","")) S %KWPS("end")=1 Q ""
 Q x_$$RDN(len-$L(x),t)
 ;
WHOLE(in) ; Does in begin with a whole frame that may be taken as it is?
 N len
 Q:$L(in)<8 0
 S len=$E(in,1,8)
 Q (len?8N)&(len'>1048576)&($L(in)-8'<len)
 ;
RDN(n,t) ; Exactly n bytes from the socket, however the network splits them; within t seconds if given
 N x,y,e
 Q:n=0 ""
 U %KWPS("sock")
 I t="" R x#n I $L(x)<n F  Q:$ZEOF!($L(x)'<n)!(+$DEVICE)  R y#(n-$L(x)) S x=x_y
 I t'="" S e=$ZUT+(t*1E6) R x#n:t I $L(x)<n F  Q:$ZEOF!($L(x)'<n)!(+$DEVICE)  S t=e-$ZUT/1E6 Q:t'>0  R y#(n-$L(x)):t S x=x_y
 I $L(x)<n S %KWPS("end")=$S($ZEOF!(+$DEVICE):1,1:2)
 Q x
 ;
SEND(reply) ; One reply frame after the queued ones, written at once: each WRITE argument would be
 ; a packet of its own
 D TOOK
 N x S x=%KWPS("out")_$$FRAME(reply),%KWPS("out")=""
 U %KWPS("sock") W x
 Q
 ;
DRAIN ; Writes the replies queued for records in flight, in one piece
 D TOOK
 N x S x=%KWPS("out"),%KWPS("out")=""
 U %KWPS("sock") W x
 Q
 ;
TOOK ; Marks the record in flight taken last, if its mark is still due; its run is the
 ; connection's run in flight (a new run, a stop or another request comes only after the queued
 ; answers, and so after this)
 Q:%KWPS("took")=""
 S $P(^KWPRUN(%KWPS("who"),%KWPS("run")),"`",2,3)=%KWPS("took")_"`",%KWPS("took")=""
 Q
 ;
REPLY(code,text,p0,out) ; The four reply fields
 Q $$FRAME(code)_$$FRAME(text)_$$FRAME(p0)_$$FRAME(out)
 ;
FRAME(s) ; Eight length digits, then the bytes
 Q $E(100000000+$L(s),2,9)_s
 ;
CAPTURED(f,r) ; What the line wrote into the capture file f, byte for byte, read through r; empties f
 N out,y
 U f:FLUSH
 O r:(READONLY:FIXED:RECORDSIZE=65536) U r:REWIND S out="" F  R y#65536 S out=out_y Q:$ZEOF
 U f I out'=""!$ZKEY U f:(REWIND:TRUNCATE)
 Q out
 ;
MSMZV(line,zv) ; The line with $ZV/$ZVERSION outside string literals replaced by the persona's text
 N u,p,s,e,last,out,lit
 S u=$ZCONVERT(line,"U") Q:u'["$ZV" line
 S lit=""""_zv_"""",out="",last=1,p=1
 F  S p=$F(u,"$ZV",p) Q:'p  S s=p-3 I $E(u,s-1)'="$",$L($E(line,1,s-1),"""")#2 D
 . F e=p:1 Q:$E(u,e)'?1A
 . Q:$E("ERSION",1,e-p)'=$E(u,p,e-1)
 . S out=out_$E(line,last,s-1)_lit,last=e
 Q out_$E(line,last,$L(line))
