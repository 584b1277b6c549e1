 SPCTL
1
1
pipe.pay
5000.
